#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

// The domain text of the add-sites and edit-site dialogs: domains separated by ";" (",", "，"
// and "；" are accepted too), the main domain first. A domain is one or more labels each
// followed by "." (1 to 63 of A-Z, a-z, 0-9, "-" and "_", neither beginning nor ending with
// "-", or "*" as the very first label) and a last label of 2 to 6 Latin letters or CJK
// ideographs (U+4E00 to U+9FA5); letters keep their case.
class DomainCheck final
{
public:
    enum class Refusal {
        None,
        Empty,   // nothing but blanks and separators: "请输入网站域名"
        BadForm, // part is not a domain: "域名 " + part + " 格式不正确"
        WildcardMain // the main domain is a wildcard: "主域名不能为泛解析，请将" + part + "域名置后"
    };

    static DomainCheck check(const QString &text);
    // The parts of the normalised text: surrounding white space and every CR and LF removed,
    // each "；", "," and "，" made ";", every blank removed, split at ";", empty parts dropped.
    static QStringList parts(const QString &text);
    static bool isDomain(const QString &part);
    // The pattern a part must match (valid in PCRE2, case-sensitive).
    static const QRegularExpression &pattern();
    // For a TextInput's check (the edit dialog): the refusal message, none when accepted.
    static std::optional<QString> refusalOf(const QString &text);

    bool ok() const { return m_refusal == Refusal::None; }
    Refusal refusal() const { return m_refusal; }
    // The accepted text: the parts joined with ";".
    const QString &domain() const { return m_domain; }
    // The refused part, or for a wildcard main domain the first part.
    const QString &part() const { return m_part; }
    // The refusal text; rowNumber > 0 (the add-sites dialog's row, from 1) puts "网站" + n + "："
    // before the form and wildcard refusals.
    QString message(int rowNumber = 0) const;

private:
    Refusal m_refusal = Refusal::None;
    QString m_domain;
    QString m_part;
};

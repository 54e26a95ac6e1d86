/*
 * Checks a typed list of domains and yields either the normalised text or a reason for refusal.
 * check() splits the text with parts(), tests every part against pattern(), then looks at the main
 * domain; message() words the outcome for the user.
 */
#include "sites/domain_check.h"

DomainCheck DomainCheck::check(const QString &text)
{
    DomainCheck result;
    const QStringList found = parts(text);
    if (found.isEmpty()) {
        result.m_refusal = Refusal::Empty;
        return result;
    }
    for (const QString &part : found) {
        if (!isDomain(part)) {
            result.m_refusal = Refusal::BadForm;
            result.m_part = part;
            return result;
        }
    }
    // Tested on the joined text because the first part is the main domain: "*.a.com;a.com" is
    // refused, "a.com;*.a.com" is accepted.
    result.m_domain = found.join(u';');
    if (result.m_domain.startsWith(QStringLiteral("*."))) {
        result.m_refusal = Refusal::WildcardMain;
        result.m_part = found.first();
        // A refused result leaves domain() empty.
        result.m_domain.clear();
    }
    return result;
}

QStringList DomainCheck::parts(const QString &text)
{
    static const QRegularExpression edges(QStringLiteral("^\\s+|\\s+$|[\\r\\n]"));
    QString normal = text;
    normal.remove(edges);
    normal.replace(u'；', u';');
    normal.replace(u',', u';');
    normal.replace(u'，', u';');
    // Removes plain spaces only; a tab inside the text stays and makes its part fail the pattern.
    normal.remove(u' ');
    return normal.split(u';', Qt::SkipEmptyParts);
}

bool DomainCheck::isDomain(const QString &part)
{
    return pattern().match(part).hasMatch();
}

const QRegularExpression &DomainCheck::pattern()
{
    // The lookarounds bar a hyphen at either end of a label, and the inner ^ allows "*" only at
    // the start. So "*.a.com" matches, while "a.*.com", "-a.com" and "a.com." do not.
    static const QRegularExpression domain(
        QStringLiteral("^(?:(?!-)(?:[A-Za-z0-9_-]{1,63}|^\\*)(?<!-)\\.)+[A-Za-z\\x{4e00}-\\x{9fa5}]{2,6}$"));
    return domain;
}

std::optional<QString> DomainCheck::refusalOf(const QString &text)
{
    const DomainCheck result = check(text);
    if (result.ok())
        return std::nullopt;
    return result.message();
}

QString DomainCheck::message(int rowNumber) const
{
    // Row 2 gives "网站2：", while 0 gives no prefix.
    const QString row =
        rowNumber > 0 ? QStringLiteral("网站") + QString::number(rowNumber) + u'：' : QString();
    switch (m_refusal) {
    case Refusal::None:
        return {};
    case Refusal::Empty:
        return QStringLiteral("请输入网站域名");
    case Refusal::BadForm:
        return row + QStringLiteral("域名 ") + m_part + QStringLiteral(" 格式不正确");
    case Refusal::WildcardMain:
        return row + QStringLiteral("主域名不能为泛解析，请将") + m_part + QStringLiteral("域名置后");
    }
    return {};
}

/*
 * Loads, saves and checks the administrator account for new websites. The form is one compact JSON
 * text in the settings store; store seals the password on the way in and load opens it on the way
 * out, so callers deal with the readable password. checkPassword stands apart: neither load nor
 * store calls it, so a caller has to run it before saving.
 */
#include "building/site_admin_config.h"

#include "base/json_read.h"
#include "base/settings_store.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace SiteAdminConfig {

namespace {
const QString kUser = QStringLiteral("a_user");
const QString kPwd = QStringLiteral("a_pwd");
const QString kEmail = QStringLiteral("a_email");
const QString kCache = QStringLiteral("a_cache");
// The message in checkPassword spells these characters out by hand, so a change here needs the
// same change there.
const QString kSpecials = QStringLiteral("_-!@#$%^&*(),.?\":{}|<>");

bool hasSpecial(const QString &text)
{
    for (const QChar ch : text) {
        if (kSpecials.contains(ch))
            return true;
    }
    return false;
}
} // namespace

QJsonObject emptyForm()
{
    return QJsonObject{{kUser, QString()}, {kPwd, QString()}, {kEmail, QString()}, {kCache, true}};
}

QJsonObject load(const SettingsStore &store)
{
    const QString text = store.getString(settingsKey).value_or(QString());
    if (text.isEmpty())
        return emptyForm();
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    // A text that does not parse ends here too, since its document holds no object.
    if (!document.isObject() || document.object().isEmpty())
        return emptyForm();
    const QJsonObject stored = document.object();
    const bool cache = JsonRead::boolean(stored.value(kCache), true);
    // Starting from the empty form limits the result to the four known keys, whatever else the
    // stored map holds.
    QJsonObject form = emptyForm();
    form.insert(kCache, cache);
    if (cache) {
        form.insert(kUser, JsonRead::text(stored.value(kUser)));
        form.insert(kPwd, store.unprotect(JsonRead::text(stored.value(kPwd))));
        form.insert(kEmail, JsonRead::text(stored.value(kEmail)));
    }
    return form;
}

bool store(SettingsStore &store, QJsonObject form)
{
    const bool cache = JsonRead::boolean(form.value(kCache), true);
    const QString password = JsonRead::text(form.value(kPwd));
    QString kept;
    // An empty password is not sealed but kept as an empty text, so protect is not called for it.
    if (cache && !password.isEmpty()) {
        const std::optional<QString> sealed = store.protect(password);
        if (!sealed)
            return false;
        kept = *sealed;
    }
    // The sealed text must replace the readable one before the form is serialised. The form is
    // this function's own copy, so the caller's password stays as it was.
    form.insert(kPwd, kept);
    store.setString(settingsKey, QString::fromUtf8(QJsonDocument(form).toJson(QJsonDocument::Compact)));
    return true;
}

QString checkPassword(const QString &password)
{
    // The checks run in a fixed order and the first failure gives the message; the score below
    // relies on the length and special character checks having passed.
    if (password.size() < 8)
        return QStringLiteral("密码长度过短，请设置成 8 位以上");
    static const QRegularExpression cjk(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    if (cjk.match(password).hasMatch())
        return QStringLiteral("密码不能包含中文");
    if (!hasSpecial(password))
        return QStringLiteral("密码必须包含特殊字符：\n-_!@#$%^&*(),.?\":{}|<> 中任何一个");
    static const QRegularExpression upper(QStringLiteral("[A-Z]"));
    static const QRegularExpression lower(QStringLiteral("[a-z]"));
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    int score = 2; // at least 8 characters and a special character
    score += password.size() >= 12;
    score += upper.match(password).hasMatch();
    score += lower.match(password).hasMatch();
    score += digit.match(password).hasMatch();
    // "abcdefg!" scores 2 and 1 for lower case, so 3, and is refused; "abcdef1!" gains 1 for the
    // digit and passes with 4.
    if (score <= 3)
        return QStringLiteral("密码过于简单，请加入大小写、特殊字符。");
    return {};
}

} // namespace SiteAdminConfig

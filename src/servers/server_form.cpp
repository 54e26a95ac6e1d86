/*
 * Turns a server record into an editable form map, and the dialog's input back into a map that can
 * be saved. newForm or editForm supplies the map, initialMode reads the login mode from it, check
 * judges an Input and applied writes that Input over the map. editForm has to come before
 * initialMode, which looks at the deciphered password. applied repeats none of the checks, so
 * check comes first.
 */
#include "servers/server_form.h"

#include "base/json_read.h"
#include "base/local_cipher.h"

namespace ServerForm {

namespace {
const QString kName = QStringLiteral("name");
const QString kPort = QStringLiteral("port");
const QString kUser = QStringLiteral("user");
const QString kPassword = QStringLiteral("password");
const QString kSshId = QStringLiteral("ssh_id");
const QString kAlias = QStringLiteral("alias");
const QString kPanelName = QStringLiteral("panel_name");

const QRegularExpression &ipv4Pattern()
{
    // An octet is either 200 to 255 by the first branch or up to three digits by the second, where
    // a third digit in front must be 0 or 1: 255 and 010 pass, 256 and 300 do not.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^((2(5[0-5]|[0-4]\d))|[0-1]?\d{1,2})(\.((2(5[0-5]|[0-4]\d))|[0-1]?\d{1,2})){3}$)"));
    return pattern;
}

// The last label: 2 to 6 Latin letters or CJK characters U+4E00..U+9FA5.
const QRegularExpression &domainPattern()
{
    // Each label before the last has 1 to 63 characters, and the lookarounds refuse a hyphen at
    // its start or end. At least one such label is required, so a bare "localhost" fails.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^((?!-)[A-Za-z0-9-]{1,63}(?<!-)\.)+[A-Za-z\x{4e00}-\x{9fa5}]{2,6}$)"));
    return pattern;
}

bool matchesWhole(const QRegularExpression &pattern, const QString &text)
{
    // The patterns are anchored; a line break would let "$" match before it.
    return !text.contains(u'\n') && pattern.match(text).hasMatch();
}
} // namespace

QJsonObject newForm()
{
    // There is no id key, which is what makes saveHost add a server instead of updating one.
    return QJsonObject{
        {kName, QString()},
        {kPort, 22},
        {kUser, QStringLiteral("root")},
        {kPassword, QString()},
        {kSshId, 0},
        {kAlias, QString()},
        {kPanelName, panelBt},
        {QStringLiteral("bt_username"), QString()},
    };
}

QJsonObject editForm(const QJsonObject &host)
{
    // Copying the whole record keeps its id, so saveHost sends an update, along with the keys the
    // dialog does not edit.
    QJsonObject form = host;
    form.insert(kPassword, localCipher(JsonRead::text(host.value(kPassword)), true));
    return form;
}

LoginMode initialMode(const QJsonObject &form)
{
    // A password wins over a key pair: with ssh_id 5, an empty password gives KeyPair and any
    // other gives Password.
    const bool noPassword = JsonRead::text(form.value(kPassword)).isEmpty();
    return noPassword && JsonRead::integer(form.value(kSshId), 0) > 0 ? LoginMode::KeyPair
                                                                      : LoginMode::Password;
}

bool isIpv4Address(const QString &text)
{
    return matchesWhole(ipv4Pattern(), text);
}

bool isDomainName(const QString &text)
{
    return matchesWhole(domainPattern(), text);
}

QList<QRegularExpression> addressPatterns()
{
    return {ipv4Pattern(), domainPattern()};
}

QString checkAddress(const QString &text)
{
    const QString address = text.trimmed();
    if (address.isEmpty())
        return QStringLiteral("请输入服务器IP");
    if (!isIpv4Address(address) && !isDomainName(address))
        return QStringLiteral("服务器IP格式错误:") + address;
    return {};
}

QList<FieldRefusal> check(const Input &input)
{
    // The tests are independent, so one call reports several fields, but only the credential of
    // the chosen mode is required.
    QList<FieldRefusal> refusals;
    if (const QString message = checkAddress(input.name); !message.isEmpty())
        refusals.append({kName, message});
    if (input.port.trimmed().isEmpty())
        refusals.append({kPort, QStringLiteral("请输入端口")});
    if (input.user.trimmed().isEmpty())
        refusals.append({kUser, QStringLiteral("请输入SSH账号")});
    if (input.mode == LoginMode::Password && input.password.trimmed().isEmpty())
        refusals.append({kPassword, QStringLiteral("请输入SSH密码")});
    if (input.mode == LoginMode::KeyPair && input.sshId <= 0)
        refusals.append({kSshId, QStringLiteral("请选择SSH密钥对")});
    return refusals;
}

QJsonObject applied(QJsonObject form, const Input &input)
{
    form.insert(kName, input.name.trimmed());
    const QString port = input.port.trimmed();
    bool isNumber = false;
    // toLongLong reports through isNumber whether the whole text is a number: "22" is stored as
    // the integer 22, "22a" as text.
    const qint64 portNumber = port.toLongLong(&isNumber);
    form.insert(kPort, isNumber ? QJsonValue(portNumber) : QJsonValue(port));
    form.insert(kUser, input.user.trimmed());
    form.insert(kAlias, input.alias.trimmed());
    // withPanelChoice leaves panel_name empty when a box is unticked; that state ends here.
    if (JsonRead::text(form.value(kPanelName)).isEmpty())
        form.insert(kPanelName, panelInstalled);
    // The login of the other mode is wiped, so that initialMode finds the same mode again when the
    // saved server is edited.
    if (input.mode == LoginMode::KeyPair) {
        form.insert(kPassword, QString());
        form.insert(kSshId, input.sshId);
    } else {
        form.insert(kPassword, input.password.trimmed());
        form.insert(kSshId, 0);
    }
    return form;
}

QJsonObject withPanelChoice(QJsonObject form, const QString &panel, bool ticked)
{
    // Both choices share one key, so ticking a box replaces the earlier choice.
    form.insert(kPanelName, ticked ? panel : QString());
    return form;
}

} // namespace ServerForm

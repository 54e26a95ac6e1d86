// Servers: kept with their hosting panel's state, panel login and protection settings, and the
// server-load socket that streams their figures. A server's password goes out enciphered with
// the session key once there is one.
#include "area_records.h"
#include "core/reply_json.h"
#include "machine_load.h"
#include "site_store.h"
#include "standin_cipher.h"
#include "standin_service.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <memory>

namespace {

// One area key serves the server records, the vendor account in "bt_account", the sealed field
// paths and the clock step. A different spelling in one of these places would split the data.
const QString kArea = QStringLiteral("hosts");
// A new panel takes this long to install.
constexpr qint64 kInstallMs = 3000;

// Kept with a record but never sent.
const QString kInstallDoneAt = QStringLiteral("install_done_at");
// The panel's login object inside a server record. The registration at the end also uses this key
// as part of a sealed path.
const QString kPanelLogin = QStringLiteral("panel_login");

// A missing key or a value that is not a string gives an empty string, so callers can compare or
// test isEmpty() without asking first whether the key is there.
QString text(const QJsonObject &record, const char *key)
{
    return record.value(QLatin1String(key)).toString();
}

// Builds the full set of rules for either state, so a record has the same keys whether protection
// is on or off. "cc" and "web_old" are true in both states; with on false the other switches are
// false, the numbers 0 and the ports empty.
QJsonObject protection(bool on)
{
    return QJsonObject{
        {QStringLiteral("status"), on},
        {QStringLiteral("cc"), true},
        {QStringLiteral("scan"), on},
        {QStringLiteral("web_old"), true},
        {QStringLiteral("web_new"), on},
        {QStringLiteral("cc_max_try"), on ? 12 : 0},
        {QStringLiteral("cc_find_time"), on ? 6 : 0},
        {QStringLiteral("cc_band_time"), on ? 86400 : 0},
        {QStringLiteral("cc_port"), on ? QStringLiteral("80,443") : QString()},
        {QStringLiteral("scan_max_try"), on ? 12 : 0},
        {QStringLiteral("scan_find_time"), on ? 6 : 0},
        {QStringLiteral("scan_band_time"), on ? 86400 : 0},
        {QStringLiteral("scan_port"), on ? QStringLiteral("80,443") : QString()},
    };
}

// The figures come from the machine the service itself runs on, so servers recorded there show the
// same hardware and system whatever their name says.
QJsonObject machineFacts()
{
    return QJsonObject{{QStringLiteral("cpu"), MachineLoad::cores()},
                       {QStringLiteral("mem"), MachineLoad::memoryGb()},
                       {QStringLiteral("os"), QSysInfo::prettyProductName()}};
}

// Insert overwrites, so facts win over "cpu", "mem" or "os" values already in the object, and
// other fields stay. An empty object is fine as a start: add() builds a new record from one.
QJsonObject withFacts(QJsonObject host)
{
    const QJsonObject facts = machineFacts();
    for (auto it = facts.begin(); it != facts.end(); ++it)
        host.insert(it.key(), it.value());
    return host;
}

// Three demo servers: one ready with a bound panel, one whose panel is still installing (it
// stays so, to show that state), one whose Chinese-edition panel is not bound yet.
QJsonArray demoHosts(StandinService &service)
{
    const AreaRecords keys = sshKeyRecords(service);
    // first() must not be called on an empty array, hence the test before it. Without a key the
    // second demo server gets ssh_id 0, the value for "no key".
    const qint64 keyId =
        keys.all().isEmpty() ? 0 : RecordRead::id(keys.all().first().toObject().value(QStringLiteral("id")));
    const QString created = RecordRead::nowText();
    // The alias is Chinese text in UTF-8 and needs fromUtf8; read as Latin-1, each of its bytes
    // would become a character of its own. The name and account are plain ASCII, so QLatin1String
    // is enough for them.
    const auto host = [&created](const char *name, const char *alias, const QString &password, qint64 sshId,
                                 const char *btUser, int btStatus, bool protectionOn) {
        return withFacts(QJsonObject{
            {QStringLiteral("name"), QLatin1String(name)},
            {QStringLiteral("port"), 22},
            {QStringLiteral("user"), QStringLiteral("root")},
            {QStringLiteral("password"), password},
            {QStringLiteral("ssh_id"), sshId},
            {QStringLiteral("alias"), QString::fromUtf8(alias)},
            {QStringLiteral("panel_name"), QStringLiteral("bt")},
            {QStringLiteral("bt_username"), QLatin1String(btUser)},
            {QStringLiteral("bt_status"), btStatus},
            {QStringLiteral("config"), QJsonObject{{QStringLiteral("fail2Ban"), protection(protectionOn)}}},
            {QStringLiteral("create_time"), created},
        });
    };
    // The second server has bt_status 0 but no finish time, so finishInstalls passes it by. The
    // third has a "bt" panel and an empty account, which makes loadFrame report bt_authed as
    // false. search() walks the list from its end, so the last entry here is shown first.
    return QJsonArray{
        host("203.0.113.10", "香港演示服务器", QStringLiteral("Demo-Passw0rd"), 0, "13800000000", 1, true),
        host("198.51.100.20", "新加坡演示服务器", QString(), keyId, "13800000000", 0, false),
        host("192.0.2.30", "美国演示服务器", QStringLiteral("Demo-Passw0rd"), 0, "", 1, false),
    };
}

// The clock's step: ends the simulated panel installs whose time has come; answers when the
// next one ends.
qint64 finishInstalls(StandinService &service, qint64 now)
{
    // Runs over the stored list once, ending what is due and collecting the earliest time still
    // ahead. The returned time tells the clock when there is work again.
    AreaRecords records = hostRecords(service);
    QJsonArray &all = records.records();
    // Starting value for the minimum, returned unchanged when no install is pending.
    qint64 next = StandinService::clockIdle;
    bool changed = false;
    for (qsizetype i = 0; i < all.size(); ++i) {
        QJsonObject host = all.at(i).toObject();
        // A record without a finish time reads as 0 and takes neither branch below, so servers
        // that are ready, or that show the installing state for good, are left alone.
        const qint64 doneAt = host.value(kInstallDoneAt).toInteger(0);
        // With doneAt 5000 and now 4000 the install is still running and 5000 becomes a candidate
        // for the next step. At now 5000 the test fails and the install ends, so the finish time
        // itself counts as due.
        if (doneAt > now) {
            next = std::min(next, doneAt);
        } else if (doneAt > 0) {
            // The mark has to go together with the state change. If it stayed, the same record
            // would be due again at the next step and be saved once more.
            host.remove(kInstallDoneAt);
            host.insert(QStringLiteral("bt_status"), 1);
            // host is a copy taken out of the array, so the change takes effect only when it is
            // put back. Replacing keeps the array's length, so the loop index stays valid.
            all.replace(i, host);
            changed = true;
        }
    }
    // Steps that end no install write nothing.
    if (changed)
        records.save();
    return next;
}

AreaRecords hosts(StandinService &service)
{
    return hostRecords(service);
}

// Takes the record by value, so the fields removed here stay in the stored one. The replies of
// search, get, add and update pass their servers through this function; a new method that sends a
// server must do so too, or it would give out the private fields and the stored password.
QJsonObject forReply(const StandinService &service, QJsonObject host)
{
    host.remove(kInstallDoneAt);
    host.remove(kPanelLogin);
    host.insert(QStringLiteral("password"),
                StandinCipher::forReply(text(host, "password"), service.sessionKey));
    return host;
}

// Compares whole names without regard to case and answers with a copy of the first match. exceptId
// leaves one record out: when server 3 is saved under its unchanged name, passing 3 keeps it from
// being taken for its own duplicate.
std::optional<QJsonObject> findByName(const AreaRecords &records, const QString &name, qint64 exceptId = 0)
{
    for (const QJsonValue &value : records.all()) {
        const QJsonObject host = value.toObject();
        if (RecordRead::id(host.value(QStringLiteral("id"))) != exceptId &&
            text(host, "name").compare(name, Qt::CaseInsensitive) == 0)
            return host;
    }
    return std::nullopt;
}

// Checks the form of the input and nothing more: a username of exactly 11 characters, of whatever
// kind, and a password that is not empty. No account is looked up, and checkAccount, saveAccount
// and bind share this one rule.
bool isPhoneAccount(const QString &username, const QString &password)
{
    return username.size() == 11 && !password.isEmpty();
}

QString randomText(int length, const QString &alphabet)
{
    QString out;
    // bounded(n) answers from 0 to n - 1, so the index stays inside the alphabet, which therefore
    // must not be empty.
    for (int i = 0; i < length; ++i)
        out += alphabet.at(int(QRandomGenerator::global()->bounded(alphabet.size())));
    return out;
}

// Lower-case letters and digits, 36 characters in all, which can stand in a URL without escaping.
// Used for panel paths, tokens and generated logins.
const QString kLower = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");

// The login fields a save sends; empty when they may be kept.
QString checkLogin(StandinService &service, const FormData &form, const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("请输入服务器IP");
    bool portOk = false;
    // toInt reports failure through portOk for empty text or something like "22a", and the range
    // test then refuses 0 and 65536. The refusal quotes the port as it was sent, untrimmed.
    const int port = form.text(QStringLiteral("port")).trimmed().toInt(&portOk);
    if (!portOk || port < 1 || port > 65535)
        return QStringLiteral("端口号不正确：") + form.text(QStringLiteral("port"));
    if (form.text(QStringLiteral("user")).trimmed().isEmpty())
        return QStringLiteral("请输入SSH账号");
    // A positive ssh_id means login by key, and the key must exist while no password is asked for.
    // With any other value a password is required.
    const qint64 sshId = form.integer(QStringLiteral("ssh_id"));
    if (sshId > 0) {
        if (!sshKeyRecords(service).find(sshId))
            return QStringLiteral("密钥对不存在");
    } else if (form.text(QStringLiteral("password")).isEmpty()) {
        return QStringLiteral("请输入SSH密码");
    }
    // The empty string means the fields passed; add and update stop with any other text as their
    // refusal.
    return {};
}

// Expects fields that checkLogin has accepted. The port is converted again without a test, so
// unchecked text would be stored as port 0. Fields not named here are carried over from the host
// passed in, which lets update keep the rest of a record.
QJsonObject withLogin(StandinService &service, QJsonObject host, const FormData &form, const QString &name)
{
    const qint64 sshId = form.integer(QStringLiteral("ssh_id"));
    host.insert(QStringLiteral("name"), name);
    host.insert(QStringLiteral("port"), form.text(QStringLiteral("port")).trimmed().toInt());
    host.insert(QStringLiteral("user"), form.text(QStringLiteral("user")).trimmed());
    // A switch to key login empties the stored password, so an old one does not linger beside the
    // key. A password that is sent is turned back with the session key, the counterpart of what
    // forReply does on the way out.
    host.insert(QStringLiteral("password"),
                sshId > 0
                    ? QString()
                    : StandinCipher::fromRequest(form.text(QStringLiteral("password")), service.sessionKey));
    // Negative ids are stored as 0, so a record has one value for "no key".
    host.insert(QStringLiteral("ssh_id"), qMax<qint64>(sshId, 0));
    host.insert(QStringLiteral("alias"), form.text(QStringLiteral("alias")).trimmed());
    return host;
}

QByteArray search(StandinService &service, const FormData &form)
{
    // After trimming, a keyword made of spaces alone counts as empty and lists all servers.
    const QString keyword = form.text(QStringLiteral("keyword")).trimmed();
    const AreaRecords records = hosts(service);
    QJsonArray list;
    // Newest first.
    for (qsizetype i = records.all().size() - 1; i >= 0; --i) {
        const QJsonObject host = records.all().at(i).toObject();
        // Part of the name or of the alias is enough, in either case of letters: "203" finds the
        // first demo server by its name.
        if (keyword.isEmpty() || text(host, "name").contains(keyword, Qt::CaseInsensitive) ||
            text(host, "alias").contains(keyword, Qt::CaseInsensitive))
            list.append(forReply(service, host));
    }
    return okReply({{QStringLiteral("host_list"), list}});
}

QByteArray get(StandinService &service, const FormData &form)
{
    const auto host = hosts(service).find(form.integer(QStringLiteral("host_id")));
    if (!host)
        return replyJson(-1, QStringLiteral("服务器不存在"));
    return okReply({{QStringLiteral("host"), forReply(service, *host)}});
}

QByteArray add(StandinService &service, const FormData &form)
{
    const QString name = form.text(QStringLiteral("name")).trimmed();
    // All refusals come before records.add, so a refused request leaves the stored list as it was.
    if (const QString refusal = checkLogin(service, form, name); !refusal.isEmpty())
        return replyJson(-1, refusal);
    AreaRecords records = hosts(service);
    // The load socket looks a server up by its name alone, so two servers of one name could not be
    // told apart there.
    if (findByName(records, name))
        return replyJson(-1, QStringLiteral("服务器已存在：") + name);
    // "installed" stands for a server whose panel is already there: it starts with bt_status 1 and
    // no finish time. "bt" and "aaPanel" go through the simulated install.
    const QString panel = form.text(QStringLiteral("panel_name"), QStringLiteral("installed"));
    if (panel != u"bt" && panel != u"aaPanel" && panel != u"installed")
        return replyJson(-1, QStringLiteral("不支持的面板：") + panel);
    // This missing account gets its own code, -10, where the other refusals here use -1, so a
    // client can tell the two apart.
    const QString btUser = form.text(QStringLiteral("bt_username")).trimmed();
    // The Chinese edition is installed only onto a bound vendor account.
    if (panel == u"bt" && btUser.isEmpty())
        return replyJson(-10, QStringLiteral("中文版宝塔面板必须绑定宝塔账号"));

    QJsonObject host = withLogin(service, withFacts({}), form, name);
    host.insert(QStringLiteral("panel_name"), panel);
    host.insert(QStringLiteral("bt_username"), btUser);
    const bool installs = panel != u"installed";
    host.insert(QStringLiteral("bt_status"), installs ? 0 : 1);
    // finishInstalls compares this with its own clock, so both must count in milliseconds since
    // the epoch. An add at 10000 is due at 13000.
    if (installs)
        host.insert(kInstallDoneAt, QDateTime::currentMSecsSinceEpoch() + kInstallMs);
    // Begins with the set for protection off, and the form changes "status" alone. Even with
    // fail2ban_status "true" the scan numbers start at 0, until setConfig sends a full set. Any
    // text other than exactly "true" counts as off.
    QJsonObject rules = protection(false);
    rules.insert(QStringLiteral("status"), form.text(QStringLiteral("fail2ban_status")) == u"true");
    host.insert(QStringLiteral("config"), QJsonObject{{QStringLiteral("fail2Ban"), rules}});
    host.insert(QStringLiteral("create_time"), RecordRead::nowText());
    // The reply is built from what add returns and not from host, to which no id was given here.
    const QJsonObject saved = records.add(host);
    return okReply({{QStringLiteral("host"), forReply(service, saved)}});
}

QByteArray update(StandinService &service, const FormData &form)
{
    AreaRecords records = hosts(service);
    const qint64 id = form.integer(QStringLiteral("id"));
    const auto host = records.find(id);
    if (!host)
        return replyJson(-1, QStringLiteral("服务器不存在"));
    const QString name = form.text(QStringLiteral("name")).trimmed();
    if (const QString refusal = checkLogin(service, form, name); !refusal.isEmpty())
        return replyJson(-1, refusal);
    // Passing the server's own id allows a save that leaves the name unchanged.
    if (findByName(records, name, id))
        return replyJson(-1, QStringLiteral("服务器已存在：") + name);
    // The panel choice is made when a server is added; protection has its own method.
    QJsonObject changed = withLogin(service, *host, form, name);
    const QString btUser = form.text(QStringLiteral("bt_username")).trimmed();
    // An empty account in the form leaves the present binding in place, so this method can change
    // a binding but not clear it.
    if (!btUser.isEmpty())
        changed.insert(QStringLiteral("bt_username"), btUser);
    // changed grew out of the stored record, so its id, panel state, running install, panel login
    // and protection settings survive the save.
    records.replace(changed);
    return okReply({{QStringLiteral("host"), forReply(service, changed)}});
}

QByteArray removeHost(StandinService &service, const FormData &form)
{
    AreaRecords records = hosts(service);
    const qint64 hostId = form.integer(QStringLiteral("host_id"));
    // The websites are touched only once the record was found and removed; an unknown id ends here
    // with nothing changed.
    if (!records.remove(hostId))
        return replyJson(-1, QStringLiteral("服务器不存在"));
    // The server's websites go with it.
    SiteStore::of(service).removeHost(hostId);
    return okReply();
}

QByteArray setConfig(StandinService &service, const FormData &form)
{
    AreaRecords records = hosts(service);
    auto host = records.find(form.integer(QStringLiteral("host_id")));
    if (!host)
        return replyJson(-1, QStringLiteral("服务器不存在"));
    // The rules arrive as JSON text inside one form field. Text that does not parse gives a null
    // document, so the isObject test refuses it along with arrays.
    const QJsonDocument rules = QJsonDocument::fromJson(form.text(QStringLiteral("fail2ban")).toUtf8());
    if (!rules.isObject())
        return replyJson(-1, QStringLiteral("防爆破设置格式错误"));
    QJsonObject config = host->value(QStringLiteral("config")).toObject();
    // The rule set is replaced whole, not merged: a key the client leaves out is gone afterwards.
    // Other entries in "config" stay, because the object read from the record is the base.
    config.insert(QStringLiteral("fail2Ban"), rules.object());
    host->insert(QStringLiteral("config"), config);
    records.replace(*host);
    return okReply();
}

// Answers whether the input has the right form and stores nothing, hence the unnamed service
// parameter.
QByteArray checkAccount(StandinService &, const FormData &form)
{
    if (!isPhoneAccount(form.text(QStringLiteral("username")), form.text(QStringLiteral("password"))))
        return replyJson(-1, QStringLiteral("宝塔账号或密码错误"));
    return okReply();
}

QByteArray saveAccount(StandinService &service, const FormData &form)
{
    const QString username = form.text(QStringLiteral("username"));
    const QString password = form.text(QStringLiteral("password"));
    if (!isPhoneAccount(username, password))
        return replyJson(-1, QStringLiteral("宝塔账号或密码错误"));
    // There is one account for the whole area, kept beside the server records, and saving again
    // replaces it. It is written straight into the area, not through AreaRecords, so saveArea has
    // to follow.
    service.area(kArea).insert(
        QStringLiteral("bt_account"),
        QJsonObject{{QStringLiteral("username"), username}, {QStringLiteral("password"), password}});
    service.saveArea(kArea);
    return okReply();
}

QByteArray bind(StandinService &service, const FormData &form)
{
    AreaRecords records = hosts(service);
    auto host = records.find(form.integer(QStringLiteral("host_id")));
    if (!host)
        return replyJson(-1, QStringLiteral("服务器不存在"));
    const QString username = form.text(QStringLiteral("username"));
    if (!isPhoneAccount(username, form.text(QStringLiteral("password"))))
        return replyJson(-1, QStringLiteral("宝塔账号或密码错误"));
    // The password is checked for form but not kept with the server. The stored name is what
    // counts: the next load frame of a "bt" panel reports bt_authed as true.
    host->insert(QStringLiteral("bt_username"), username);
    records.replace(*host);
    return okReply();
}

// Ends after the port, with no slash, so callers add their own path. setPanelLogin uses it bare as
// a last resort.
QString panelAddress(const QJsonObject &host)
{
    return QStringLiteral("http://") + text(host, "name") + QStringLiteral(":8888");
}

QByteArray getPanelLogin(StandinService &service, const FormData &form)
{
    AreaRecords records = hosts(service);
    auto host = records.find(form.integer(QStringLiteral("host_id")));
    if (!host)
        return replyJson(-1, QStringLiteral("服务器不存在"));
    const qint64 status = host->value(QStringLiteral("bt_status")).toInteger();
    // loadFrame uses the same two values for a running install, so the two must change together. A
    // record without the field reads as 0 and counts as installing.
    if (status == 0 || status == -1)
        return replyJson(-1, QStringLiteral("正在安装，请稍等。"));
    // A temporary link gets a new token at each request and is not stored, so it leaves the
    // lasting login below untouched.
    if (form.text(QStringLiteral("type")) == u"temp") {
        const QString link =
            panelAddress(*host) + QStringLiteral("/login?tmp_token=") + randomText(32, kLower);
        return okReply({{QStringLiteral("bt_default"), QJsonObject{{QStringLiteral("panel_url"), link}}}});
    }
    QJsonObject login = host->value(kPanelLogin).toObject();
    // The login is made up at the first request and stored, so later requests answer the same one.
    // A login set earlier through setPanelLogin is found here too and is not overwritten.
    if (login.isEmpty()) {
        // The explicit QString matters if Qt's string builder is switched on: the sum would then
        // be a builder expression, which the JSON value cannot take directly.
        login = QJsonObject{
            {QStringLiteral("panel_url"), QString(panelAddress(*host) + u'/' + randomText(8, kLower))},
            {QStringLiteral("username"), randomText(8, kLower)},
            {QStringLiteral("password"), randomText(10, kLower)},
        };
        host->insert(kPanelLogin, login);
        records.replace(*host);
    }
    return okReply({{QStringLiteral("bt_default"), login}});
}

QByteArray setPanelLogin(StandinService &service, const FormData &form)
{
    AreaRecords records = hosts(service);
    auto host = records.find(form.integer(QStringLiteral("host_id")));
    if (!host)
        return replyJson(-1, QStringLiteral("服务器不存在"));
    const QString username = form.text(QStringLiteral("username"));
    const QString password = form.text(QStringLiteral("password"));
    // Lengths are counted on the text as sent, without trimming: a name of 2 characters is refused
    // and 3 pass; for the password the least is 5.
    if (username.size() < 3)
        return replyJson(-1, QStringLiteral("账号长度不能小于3位"));
    if (password.size() < 5)
        return replyJson(-1, QStringLiteral("密码长度不能小于5位"));
    QJsonObject login = host->value(kPanelLogin).toObject();
    QString url = form.text(QStringLiteral("panel_url"));
    // The address is chosen in this order: the one sent, the one already stored, then the plain
    // panel address for a server that has no login yet.
    if (url.isEmpty())
        url = login.value(QStringLiteral("panel_url")).toString(panelAddress(*host));
    login = QJsonObject{{QStringLiteral("panel_url"), url},
                        {QStringLiteral("username"), username},
                        {QStringLiteral("password"), password}};
    host->insert(kPanelLogin, login);
    records.replace(*host);
    return okReply();
}

// One frame of the load socket for the named server.
QByteArray loadFrame(StandinService &service, MachineLoad &machine, const QString &name)
{
    // The records are read anew for each frame, so a finished install, a new binding or a deleted
    // server shows in the next frame of an open connection.
    const AreaRecords records = hosts(service);
    const auto host = findByName(records, name);
    QJsonObject frame;
    // An unknown name does not end the connection. The frame then carries the message under "logs"
    // and has no "system" part.
    if (!host) {
        frame.insert(
            QStringLiteral("logs"),
            QJsonObject{{QStringLiteral("title"), QStringLiteral("系统消息")},
                        {QStringLiteral("content"), QString(QStringLiteral("没有找到服务器：") + name)}});
    } else if (const qint64 status = host->value(QStringLiteral("bt_status")).toInteger();
               status == 0 || status == -1) {
        frame.insert(QStringLiteral("system"),
                     QJsonObject{{QStringLiteral("msg"), QStringLiteral("正在安装宝塔面板，请稍等……")}});
        frame.insert(QStringLiteral("logs"), QJsonObject());
    } else {
        const MachineLoad::Sample sample = machine.sample();
        // Only the "bt" panel depends on a bound account; "aaPanel" and "installed" count as
        // authorised without one.
        const bool authed = text(*host, "panel_name") != u"bt" || !text(*host, "bt_username").isEmpty();
        frame.insert(
            QStringLiteral("system"),
            QJsonObject{
                {QStringLiteral("cpu"), QJsonArray{sample.cpuPercent}},
                {QStringLiteral("mem"), QJsonObject{{QStringLiteral("memRealUsed"), sample.memUsedMb},
                                                    {QStringLiteral("memTotal"), sample.memTotalMb}}},
                {QStringLiteral("load"), QJsonObject{{QStringLiteral("one"), sample.loadOne},
                                                     {QStringLiteral("max"), sample.loadMax}}},
                {QStringLiteral("bt_authed"), authed},
            });
        // Empty, but present, so a client finds "logs" in all three kinds of frame.
        frame.insert(QStringLiteral("logs"), QJsonObject());
    }
    return QJsonDocument(frame).toJson(QJsonDocument::Compact);
}

// Each connection names its server in its first frame and then gets a frame every second
// until it closes.
void serveLoadSocket(StandinService &service, const std::shared_ptr<MachineLoad> &machine, QWebSocket *socket)
{
    // The timer can outlive the service, and a QPointer turns null when the service is destroyed,
    // which a plain reference could not show.
    QPointer<StandinService> guardedService(&service);
    // Deleting the socket also deletes the timer created below as its child, which is what ends
    // the frames. deleteLater waits for the event loop, as the socket is still in the middle of
    // its own signal here.
    QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                     [guardedService, machine, socket](const QString &message) {
                         // The property marks the connection as started. Without this test each
                         // further message would add another timer; with it, later messages are
                         // ignored, and watching another server takes a new connection.
                         if (socket->property("serverName").isValid() || !guardedService)
                             return;
                         socket->setProperty("serverName", message);
                         auto *timer = new QTimer(socket);
                         // message is captured by value, because the signal's reference does not
                         // last until the timer fires.
                         const auto send = [guardedService, machine, socket, message] {
                             // A timeout can still arrive while the socket is closing, before it
                             // is deleted, so the state is checked at each send.
                             if (guardedService && socket->state() == QAbstractSocket::ConnectedState)
                                 socket->sendTextMessage(
                                     QString::fromUtf8(loadFrame(*guardedService, *machine, message)));
                         };
                         QObject::connect(timer, &QTimer::timeout, socket, send);
                         timer->start(1000);
                         // The timer's first timeout comes after a full second. This direct call
                         // gives frames at about 0, 1000 and 2000 ms instead of leaving the client
                         // without figures at the start.
                         send();
                     });
}

} // namespace

// The demo servers are handed over as a function, not as a finished list, so their building, which
// reads the SSH key records, is left to AreaRecords.
AreaRecords hostRecords(StandinService &service)
{
    return AreaRecords(service, kArea, [&service] { return demoHosts(service); });
}

void registerHostsArea(StandinService &service)
{
    const QString records = QStringLiteral("records");
    const QString every = QStringLiteral("*");
    const QString password = QStringLiteral("password");
    // Each entry is a path into the area, with "*" standing for any record. The three paths name
    // the server's password, its panel password and the vendor account's password; a new stored
    // password needs a path of its own here.
    service.addSealedFields(kArea, {{records, every, password},
                                    {records, every, kPanelLogin, password},
                                    {QStringLiteral("bt_account"), password}});
    service.addClockStep({kArea}, finishInstalls);
    service.registerMethod(QStringLiteral("host.search"), search);
    service.registerMethod(QStringLiteral("host.get"), get);
    service.registerMethod(QStringLiteral("host.add"), add);
    service.registerMethod(QStringLiteral("host.update"), update);
    service.registerMethod(QStringLiteral("host.delete"), removeHost);
    service.registerMethod(QStringLiteral("host.config.set"), setConfig);
    service.registerMethod(QStringLiteral("host.bt.bind"), bind);
    service.registerMethod(QStringLiteral("bt.account.check"), checkAccount);
    service.registerMethod(QStringLiteral("bt.account.save"), saveAccount);
    service.registerMethod(QStringLiteral("host.bt.default.get"), getPanelLogin);
    service.registerMethod(QStringLiteral("host.bt.default.set"), setPanelLogin);

    // One load source serves all connections. The handler and the running connections share its
    // ownership, so it lives as long as one of them still uses it.
    auto machine = std::make_shared<MachineLoad>();
    service.setLoadSocketHandler([&service, machine](QWebSocket *socket, const QByteArray &) {
        serveLoadSocket(service, machine, socket);
    });
}

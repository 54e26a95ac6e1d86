// The form rules of the server, binding, panel login, protection, key pair and Cloudflare
// dialogs, without their widgets.
#include "base/app_globals.h"
#include "base/settings_store.h"
#include "servers/bt_account_form.h"
#include "servers/cdn_account_form.h"
#include "servers/cdn_account_requests.h"
#include "servers/host_protection_form.h"
#include "servers/panel_account_form.h"
#include "servers/server_form.h"
#include "servers/ssh_key_form.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

Q_DECLARE_METATYPE(ServerForm::LoginMode)

namespace {
const QString kSession = QStringLiteral("0123456789abcdef0123456789abcdef");

QStringList messages(const QList<FieldRefusal> &refusals)
{
    QStringList out;
    for (const FieldRefusal &refusal : refusals)
        out.append(refusal.field + u':' + refusal.message);
    return out;
}
} // namespace

class TestServerForms final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void addressPatternsCompile();
    void address_data();
    void address();
    void serverChecks_data();
    void serverChecks();
    void submitWritesTheForm();
    void editStartsFromDecipheredCopy();
    void vendorAccountChecks_data();
    void vendorAccountChecks();
    void vendorAccountRemembered();
    void panelLoginChecks_data();
    void panelLoginChecks();
    void panelUrlPort_data();
    void panelUrlPort();
    void panelInfoTexts();
    void protectionDefaultsAndScope();
    void keyPairAndCloudflareChecks();

private:
    std::unique_ptr<TestEnvironment> m_env;
};

void TestServerForms::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_env->openSettings();
}

void TestServerForms::addressPatternsCompile()
{
    const QList<QRegularExpression> patterns = ServerForm::addressPatterns();
    QCOMPARE(patterns.size(), 2);
    for (const QRegularExpression &pattern : patterns)
        QVERIFY2(pattern.isValid(), qPrintable(pattern.pattern() + u' ' + pattern.errorString()));
}

void TestServerForms::address_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const QString bad = QStringLiteral("服务器IP格式错误:");

    QTest::newRow("IPv4") << "192.168.1.1"
                          << "";
    QTest::newRow("IPv4 with blanks around") << "  10.0.0.1 "
                                             << "";
    QTest::newRow("leading zeros") << "001.002.003.004"
                                   << "";
    QTest::newRow("255 parts") << "255.255.255.255"
                               << "";
    QTest::newRow("domain") << "www.example.com"
                            << "";
    QTest::newRow("domain, 6-letter last label") << "shop.abcdef"
                                                 << "";
    QTest::newRow("hyphen inside a label") << "my-host.example.org"
                                           << "";
    QTest::newRow("CJK last label") << "shop.中国"
                                    << "";
    QTest::newRow("CJK last label of 6") << "abc.一二三四五六"
                                         << "";

    QTest::newRow("empty") << ""
                           << "请输入服务器IP";
    QTest::newRow("blanks only") << "   "
                                 << "请输入服务器IP";
    QTest::newRow("256") << "256.1.1.1" << bad + "256.1.1.1";
    QTest::newRow("three parts") << "1.2.3" << bad + "1.2.3";
    QTest::newRow("single label") << "localhost" << bad + "localhost";
    QTest::newRow("underscore") << "my_host.example.com" << bad + "my_host.example.com";
    QTest::newRow("label starts with hyphen") << "-a.example.com" << bad + "-a.example.com";
    QTest::newRow("label ends with hyphen") << "a-.example.com" << bad + "a-.example.com";
    QTest::newRow("last label of 7 letters") << "a.abcdefg" << bad + "a.abcdefg";
    QTest::newRow("CJK last label of 7") << "abc.一二三四五六七" << bad + "abc.一二三四五六七";
    QTest::newRow("CJK in a label before the last") << "例子.中国" << bad + "例子.中国";
    QTest::newRow("CJK outside the range") << "abc.ㄅㄆ" << bad + "abc.ㄅㄆ";
    QTest::newRow("line break inside") << "1.2.3.4\n5" << bad + "1.2.3.4\n5";
}

void TestServerForms::address()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QCOMPARE(ServerForm::checkAddress(text), message);
}

void TestServerForms::serverChecks_data()
{
    using Mode = ServerForm::LoginMode;
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<qint64>("sshId");
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QStringList>("refused");

    QTest::newRow("password mode, all filled") << "22"
                                               << "root"
                                               << "pw" << qint64(0) << Mode::Password << QStringList();
    QTest::newRow("port is not checked as a number") << "ssh"
                                                     << "root"
                                                     << "pw" << qint64(0) << Mode::Password << QStringList();
    QTest::newRow("empty port and user")
        << " "
        << ""
        << "pw" << qint64(0) << Mode::Password << QStringList{"port:请输入端口", "user:请输入SSH账号"};
    QTest::newRow("password mode needs a password")
        << "22"
        << "root"
        << "  " << qint64(3) << Mode::Password << QStringList{"password:请输入SSH密码"};
    QTest::newRow("key mode needs a pair")
        << "22"
        << "root"
        << "pw" << qint64(0) << Mode::KeyPair << QStringList{"ssh_id:请选择SSH密钥对"};
    QTest::newRow("key mode ignores the password") << "22"
                                                   << "root"
                                                   << "" << qint64(3) << Mode::KeyPair << QStringList();
}

void TestServerForms::serverChecks()
{
    QFETCH(QString, port);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(qint64, sshId);
    QFETCH(ServerForm::LoginMode, mode);
    QFETCH(QStringList, refused);

    const ServerForm::Input input{"1.1.1.1", port, user, password, sshId, "", mode};
    QCOMPARE(messages(ServerForm::check(input)), refused);
    // An address refusal comes first.
    ServerForm::Input badAddress = input;
    badAddress.name = "";
    QCOMPARE(ServerForm::check(badAddress).value(0), (FieldRefusal{"name", "请输入服务器IP"}));
}

void TestServerForms::submitWritesTheForm()
{
    using Mode = ServerForm::LoginMode;
    // Password mode: ssh_id back to 0, trimmed texts, a whole port as an integer.
    QJsonObject form = ServerForm::newForm();
    form.insert("ssh_id", 4);
    QJsonObject sent =
        ServerForm::applied(form, {" h.example.com ", " 2022 ", " admin ", " pw ", 4, " a ", Mode::Password});
    QCOMPARE(sent.value("name"), QJsonValue("h.example.com"));
    QCOMPARE(sent.value("port"), QJsonValue(2022));
    QCOMPARE(sent.value("user"), QJsonValue("admin"));
    QCOMPARE(sent.value("password"), QJsonValue("pw"));
    QCOMPARE(sent.value("ssh_id"), QJsonValue(0));
    QCOMPARE(sent.value("alias"), QJsonValue("a"));
    QCOMPARE(sent.value("panel_name"), QJsonValue("bt"));

    // Key mode empties the password; a port that is no number stays text; no panel: "installed".
    form = ServerForm::withPanelChoice(ServerForm::newForm(), ServerForm::panelAaPanel, true);
    QCOMPARE(form.value("panel_name"), QJsonValue("aaPanel"));
    form = ServerForm::withPanelChoice(form, ServerForm::panelAaPanel, false);
    form.insert("password", "old");
    sent = ServerForm::applied(form, {"1.1.1.1", "x22", "root", "typed", 7, "", Mode::KeyPair});
    QCOMPARE(sent.value("password"), QJsonValue(""));
    QCOMPARE(sent.value("ssh_id"), QJsonValue(7));
    QCOMPARE(sent.value("port"), QJsonValue("x22"));
    QCOMPARE(sent.value("panel_name"), QJsonValue("installed"));
}

void TestServerForms::editStartsFromDecipheredCopy()
{
    globals().sessionKey = kSession;
    // "abcdsecret" enciphered with the session key (openssl enc -aes-256-cbc, IV its first 16).
    const QString enciphered = QStringLiteral("s8TBCGI1q2jTtEQTg7qr9A==");
    const QJsonObject row{
        {"id", 3}, {"name", "1.1.1.1"}, {"password", enciphered}, {"ssh_id", 2}, {"cpu", 4}};
    const QJsonObject form = ServerForm::editForm(row);
    QCOMPARE(form.value("password"), QJsonValue("secret"));
    QCOMPARE(form.value("cpu"), QJsonValue(4));
    QCOMPARE(row.value("password"), QJsonValue(enciphered)); // the caller's row is untouched
    QCOMPARE(ServerForm::initialMode(form), ServerForm::LoginMode::Password);

    // No password and a pair: key mode; a text that does not decipher stays as it is.
    QCOMPARE(ServerForm::initialMode(ServerForm::editForm({{"password", ""}, {"ssh_id", 3}})),
             ServerForm::LoginMode::KeyPair);
    QCOMPARE(ServerForm::initialMode(ServerForm::editForm({{"password", ""}, {"ssh_id", 0}})),
             ServerForm::LoginMode::Password);
    QCOMPARE(ServerForm::editForm({{"password", "plain pw"}}).value("password"), QJsonValue("plain pw"));
}

void TestServerForms::vendorAccountChecks_data()
{
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("refused");
    QTest::newRow("11 digits") << "13800000000"
                               << "pw" << QStringList();
    QTest::newRow("11 characters, not all digits") << "1380000000a"
                                                   << "pw" << QStringList();
    QTest::newRow("10 characters") << "1380000000"
                                   << "pw" << QStringList{"username:请输入正确的手机号"};
    QTest::newRow("not trimmed") << " 1380000000 "
                                 << "" << QStringList{"username:请输入正确的手机号", "password:请输入密码"};
}

void TestServerForms::vendorAccountChecks()
{
    QFETCH(QString, username);
    QFETCH(QString, password);
    QFETCH(QStringList, refused);
    QCOMPARE(messages(BtAccountForm::check(username, password)), refused);
}

void TestServerForms::vendorAccountRemembered()
{
    // Nothing remembered: empty fields, cache on.
    QCOMPARE(BtAccountForm::startForm(), (QJsonObject{{"username", ""}, {"password", ""}, {"cache", true}}));

    BtAccountForm::remember({{"username", "13800000000"}, {"password", "vendor-secret"}, {"cache", true}});
    QCOMPARE(BtAccountForm::startForm(),
             (QJsonObject{{"username", "13800000000"}, {"password", "vendor-secret"}, {"cache", true}}));
    // A cancelled binding keeps the remembered account.
    BtAccountForm::remember({});
    QCOMPARE(BtAccountForm::remembered().value("username"), QJsonValue("13800000000"));

    // The password never reaches the settings file as plain text, and survives a reopen.
    globals().settings->flush();
    QFile file(globals().settings->filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    QVERIFY(stored.contains("13800000000"));
    QVERIFY(!stored.contains("vendor-secret"));
    m_env->openSettings();
    QCOMPARE(BtAccountForm::remembered().value("password"), QJsonValue("vendor-secret"));

    // With cache off the next binding starts empty, though the account is remembered.
    BtAccountForm::remember({{"username", "13900000000"}, {"password", "p2"}, {"cache", false}});
    QCOMPARE(BtAccountForm::startForm(), (QJsonObject{{"username", ""}, {"password", ""}, {"cache", false}}));
    QCOMPARE(BtAccountForm::remembered().value("username"), QJsonValue("13900000000"));

    // The password cannot be protected (the key file's place is taken by a folder): the binding
    // is refused to the caller and the account remembered before stays as it was.
    globals().settings->flush();
    const QString keyFile = QDir(QFileInfo(globals().settings->filePath()).path()).filePath("secret.key");
    QVERIFY(QFile::remove(keyFile));
    QVERIFY(QDir().mkdir(keyFile));
    m_env->openSettings();
    const std::optional<QString> before = globals().settings->getString(BtAccountForm::settingsKey);
    QVERIFY(before.has_value());
    QVERIFY(!BtAccountForm::remember({{"username", "13700000000"}, {"password", "p3"}, {"cache", true}}));
    QCOMPARE(globals().settings->getString(BtAccountForm::settingsKey), before);
}

void TestServerForms::panelLoginChecks_data()
{
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("refused");
    QTest::newRow("3 and 5 pass") << "abc"
                                  << "12345" << QStringList();
    QTest::newRow("2 and 4 refused") << "ab"
                                     << "1234"
                                     << QStringList{"username:账号长度不能小于3位",
                                                    "password:密码长度不能小于5位"};
    QTest::newRow("both empty") << ""
                                << "" << QStringList{"username:请输入账号", "password:请输入密码"};
}

void TestServerForms::panelLoginChecks()
{
    QFETCH(QString, username);
    QFETCH(QString, password);
    QFETCH(QStringList, refused);
    QCOMPARE(messages(PanelAccountForm::check(username, password)), refused);
}

void TestServerForms::panelUrlPort_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("port");
    QTest::newRow("named port") << "http://1.2.3.4:8888/abc" << 8888;
    QTest::newRow("http default") << "http://1.2.3.4/abc" << 80;
    QTest::newRow("https default") << "https://panel.example.com/" << 443;
    QTest::newRow("other scheme") << "ftp://1.2.3.4/" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestServerForms::panelUrlPort()
{
    QFETCH(QString, url);
    QFETCH(int, port);
    QCOMPARE(PanelAccountForm::panelUrlPort(url), port);
}

void TestServerForms::panelInfoTexts()
{
    const QJsonObject login{
        {"panel_url", "http://1.2.3.4:8888/x"}, {"username", "admin"}, {"password", "12345"}};
    QCOMPARE(PanelAccountForm::panelInfoText("account", login),
             QStringLiteral("宝塔面板\n网址：http://1.2.3.4:8888/x\n账号：admin\n密码：12345"));
    QCOMPARE(PanelAccountForm::panelInfoText("temp", {{"panel_url", "http://t/1"}}),
             QStringLiteral("宝塔临时授权访问：http://t/1"));
    QCOMPARE(PanelAccountForm::noticeText("端口未放行"),
             QStringLiteral("端口未放行，点我可复制端口到粘贴板。"));
}

void TestServerForms::protectionDefaultsAndScope()
{
    const QJsonObject host{
        {"id", 5},
        {"name", "1.1.1.1"},
        {"alias", "主站"},
        {"config", QJsonObject{{"other", 1},
                               {"fail2Ban", QJsonObject{{"status", true},
                                                        {"web_old", false},
                                                        {"web_new", false},
                                                        {"cc_max_try", 0},
                                                        {"cc_find_time", 0},
                                                        {"cc_band_time", 0},
                                                        {"cc_port", ""},
                                                        {"scan_max_try", 3},
                                                        {"scan_find_time", "0"},
                                                        {"scan_band_time", 600}}}}},
    };
    const QJsonObject shown = HostProtectionForm::withDefaults(HostProtectionForm::of(host));
    QCOMPARE(shown.value("cc_max_try"), QJsonValue(12));
    QCOMPARE(shown.value("cc_find_time"), QJsonValue(6));
    QCOMPARE(shown.value("cc_band_time"), QJsonValue(86400));
    QCOMPARE(shown.value("cc_port"), QJsonValue("80,443"));
    QCOMPARE(shown.value("scan_max_try"), QJsonValue(3));   // set values stay
    QCOMPARE(shown.value("scan_find_time"), QJsonValue(6)); // "0" counts as 0
    QCOMPARE(shown.value("scan_band_time"), QJsonValue(600));
    QCOMPARE(shown.value("scan_port"), QJsonValue("80,443")); // missing counts as empty
    QCOMPARE(shown.value("status"), QJsonValue(true));

    QCOMPARE(HostProtectionForm::checkScope(shown), QStringLiteral("请选择适用范围"));
    QJsonObject scoped = shown;
    scoped.insert("web_new", true);
    QCOMPARE(HostProtectionForm::checkScope(scoped), QString());
    QCOMPARE(HostProtectionForm::checkPorts(""), QStringLiteral("请输入端口号"));
    QCOMPARE(HostProtectionForm::checkPorts(" 80 "), QString());

    const QJsonObject row = HostProtectionForm::appliedTo(host, scoped);
    QCOMPARE(HostProtectionForm::of(row), scoped);
    QCOMPARE(row.value("config").toObject().value("other"), QJsonValue(1));
    QCOMPARE(HostProtectionForm::serverTitle(host), QStringLiteral("主站 - 1.1.1.1"));
    QCOMPARE(HostProtectionForm::serverTitle({{"name", "1.1.1.1"}, {"alias", ""}}),
             QStringLiteral("1.1.1.1"));
    // A record without a protection map opens with the defaults.
    QCOMPARE(HostProtectionForm::withDefaults(HostProtectionForm::of({{"id", 1}})).value("cc_port"),
             QJsonValue("80,443"));
}

void TestServerForms::keyPairAndCloudflareChecks()
{
    using Mode = SshKeyForm::Mode;
    QCOMPARE(SshKeyForm::initialMode(SshKeyForm::newForm()), Mode::Import);
    QCOMPARE(SshKeyForm::initialMode({{"id", 2}}), Mode::Make);
    QCOMPARE(messages(SshKeyForm::check("", "", Mode::Import)),
             (QStringList{"name:请输入密钥对名称", "private_key:请输入RSA私钥"}));
    QCOMPARE(messages(SshKeyForm::check("k", "", Mode::Make)), QStringList());

    globals().sessionKey = kSession;
    QCOMPARE(SshKeyForm::shownPrivateKey({{"private_key", "s8TBCGI1q2jTtEQTg7qr9A=="}}),
             QStringLiteral("secret"));
    QCOMPARE(SshKeyForm::shownPrivateKey({{"private_key", "-----BEGIN RSA PRIVATE KEY-----"}}),
             QStringLiteral("-----BEGIN RSA PRIVATE KEY-----"));

    QCOMPARE(messages(CdnAccountForm::check("", "")),
             (QStringList{"account:请输入Cloudflare邮箱账号", "key:请输入API令牌"}));
    const QJsonObject edited = CdnAccountForm::withApi(CdnAccounts::newAccount(), "a@b.c", "k");
    QCOMPARE(CdnAccountForm::account(edited), QStringLiteral("a@b.c"));
    QCOMPARE(CdnAccountForm::key(edited), QStringLiteral("k"));
    QCOMPARE(edited.value("id"), QJsonValue(0));
    QCOMPARE(edited.value("base"), QJsonValue("Cloudflare"));
    // An api map sent as JSON text reads the same.
    QCOMPARE(CdnAccountForm::account({{"api", R"({"account":"x@y.z","key":"1"})"}}), QStringLiteral("x@y.z"));
}

QTEST_MAIN(TestServerForms)
#include "tst_server_forms.moc"

// The start-up authorisation and the login against scripted replies: what each reply leads
// to, the status texts shown, and what is kept (token, session key, administrator).
#include "account/account_requests.h"
#include "account/authorisation.h"
#include "account/sign_in.h"
#include "base/app_globals.h"
#include "base/settings_store.h"
#include "core/reply_json.h"
#include "support/fake_backend.h"
#include "support/sign_in_replies.h"
#include "support/test_environment.h"
#include "base/session_token.h"

#include <QCoroTask>
#include <QTcpServer>
#include <QTest>

namespace {
// The plain key that goes into uni_key; a row that expects it back in globals proves that the
// derivation undid the packing.
const QString kSessionKey = QStringLiteral("0123456789abcdef0123456789abcdef");
// Stands for an absent optional, so a table can tell "nothing stored" or "no text to set" from an
// empty string.
const QString kNone = QStringLiteral("<none>");
// A marker and not a reply: handlesReplies compares against it and points the client at a closed
// port instead of scripting the fake.
const QByteArray kDown = "<back-end down>";

// A complete sign-in. With uniKeyParts other than 6 only the key is unusable; the token, the
// administrator and the version stay good, so a row shows how far the handling gets before it
// fails.
QByteArray signedInReply(const QJsonObject &admin, int uniKeyParts = 6)
{
    return SignInReplies::sealed({{"code", 5},
                                  {"version", "25.11.1"},
                                  {"status", 1},
                                  {"access_token", "tok-new"},
                                  {"uni_key", SignInReplies::uniKey(kSessionKey, uniKeyParts)},
                                  {"admin", admin}});
}

// A loopback address nothing listens on.
QString closedAddress()
{
    // Port 0 lets the system pick a free port. The server is destroyed on return, after the
    // address has been built, so a connection is refused at once instead of timing out.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return QStringLiteral("http://127.0.0.1:") + QString::number(server.serverPort());
}
} // namespace

class TestAuthorisation final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void handlesReplies_data();
    void handlesReplies();
    void sendsVersionAndToken();
    void overlayAtAttemptStart_data();
    void overlayAtAttemptStart();
    void roleSignOut_data();
    void roleSignOut();
    void signIn_data();
    void signIn();

private:
    QString storedToken() const;

    // Declared before the fake so that it also outlives it when members are destroyed, the same
    // order that cleanup uses.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<FakeBackend> m_fake;
};

void TestAuthorisation::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_env->openSettings();
    m_fake = std::make_unique<FakeBackend>();
    m_fake->useAsBackend();
    // Values that no scripted reply contains. A row that still finds "previous" or id 5 afterwards
    // knows the handler left them alone, while a new value shows that it wrote them.
    globals().sessionKey = QStringLiteral("previous");
    globals().setAdminInfo({{"id", 5}, {"username", "kept"}});
}

void TestAuthorisation::cleanup()
{
    // The reverse of init: the fake back-end goes while the environment it was set up in still
    // exists.
    m_fake.reset();
    m_env.reset();
}

QString TestAuthorisation::storedToken() const
{
    return globals().settings->getString("access_token").value_or(kNone);
}

void TestAuthorisation::handlesReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    // startedBefore and attemptCount together form the AuthAttempt given to the handler. They
    // affect the status texts, not the request that is sent.
    QTest::addColumn<bool>("startedBefore");
    QTest::addColumn<int>("attemptCount");
    QTest::addColumn<QString>("startupError");
    QTest::addColumn<bool>("hadToken");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("text");
    // Compared as a whole list, so the order counts: the last text is the one that remains on the
    // overlay.
    QTest::addColumn<QStringList>("statusTexts");
    QTest::addColumn<QString>("sessionKey");
    QTest::addColumn<qint64>("adminId");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("latestVersion");

    // The steps travel through the table as int, a type QTest can already store and print without
    // registering the enum.
    const int login = int(AuthStep::OpenLogin), proceed = int(AuthStep::Proceed),
              keyFailed = int(AuthStep::SessionKeyFailed), signOut = int(AuthStep::SignOut),
              toLogin = int(AuthStep::SignOutToLogin), update = int(AuthStep::ForcedUpdate),
              stop = int(AuthStep::Stop), retry = int(AuthStep::Retry);

    // The version is taken over even though nobody is signed in; token, session key and
    // administrator are not touched by the handler.
    QTest::newRow("status 0: login") << SignInReplies::sealed({{"version", "26.1.1"}, {"status", 0}}) << false
                                     << 0 << "" << true << login << "" << QStringList() << "previous" << 5LL
                                     << "old-token"
                                     << "26.1.1";
    QTest::newRow("signed in") << signedInReply({{"id", 3}, {"username", "boss"}}) << false << 0 << ""
                               << false << proceed << "" << QStringList() << kSessionKey << 3LL << "tok-new"
                               << "25.11.1";
    // An id of 0 does not count as an administrator: the earlier id 5 survives, although the key
    // and the token of the same reply are both kept.
    QTest::newRow("signed in, admin id 0 keeps adminInfo")
        << signedInReply({{"id", 0}}) << false << 0 << "" << true << proceed << "" << QStringList()
        << kSessionKey << 5LL << "tok-new"
        << "25.11.1";
    // Shows the order inside the handler: version and token are stored before the key is derived,
    // and the administrator after it. The failure therefore leaves tok-new beside the old key and
    // id 5.
    QTest::newRow("uni_key of 5 parts")
        << signedInReply({{"id", 3}}, 5) << false << 0 << "" << false << keyFailed << "系统初始化错误01"
        << QStringList() << "previous" << 5LL << "tok-new"
        << "25.11.1";
    // The stored token decides between the two -2 rows. The handler just names the step: old-token
    // is still stored afterwards, so removing it is left to whoever acts on SignOut.
    QTest::newRow("-2 with a token") << replyJson(-2, "登录已失效") << false << 0 << "" << true << signOut
                                     << "" << QStringList() << "previous" << 5LL << "old-token"
                                     << "";
    QTest::newRow("-2 without a token") << replyJson(-2, "登录已失效") << false << 0 << "" << false << toLogin
                                        << "" << QStringList() << "previous" << 5LL << kNone << "";
    // The msg is passed on word for word, unlike -7 and -13, which add the request to contact
    // support.
    QTest::newRow("-12 forced update")
        << replyJson(-12, "请升级到最新版") << false << 0 << "" << true << update << "请升级到最新版"
        << QStringList() << "previous" << 5LL << "old-token"
        << "";
    QTest::newRow("-7 stops") << replyJson(-7, "授权已过期") << false << 0 << "" << true << stop
                              << "授权已过期，请联系客服。" << QStringList() << "previous" << 5LL
                              << "old-token"
                              << "";
    // A stop ignores the attempt: started before and at count 3, it still yields no counted status
    // text.
    QTest::newRow("-13 stops") << replyJson(-13, "设备已停用") << true << 3 << "" << true << stop
                               << "设备已停用，请联系客服。" << QStringList() << "previous" << 5LL
                               << "old-token"
                               << "";
    // The fixed text replaces the msg here; the msg of -3 appears just in the counted text of a
    // later start.
    QTest::newRow("-3 first start") << replyJson(-3, "服务启动中") << false << 0 << "" << true << retry << ""
                                    << QStringList{"即将开启"} << "previous" << 5LL << "old-token"
                                    << "";
    // For a reply with a code the count is printed as it is: attemptCount 2 gives "第2次".
    QTest::newRow("-3 started before")
        << replyJson(-3, "服务启动中") << true << 2 << "" << true << retry << ""
        << QStringList{"服务启动中，尝试第2次修复。", "即将开启"} << "previous" << 5LL << "old-token"
        << "";
    // Count 4 without startedBefore gives no counted text, so the flag and not the count decides
    // whether one is shown.
    QTest::newRow("other code") << replyJson(-5, "数据库升级中") << false << 4 << "" << true << retry << ""
                                << QStringList{"数据库升级中"} << "previous" << 5LL << "old-token"
                                << "";
    QTest::newRow("other code started before")
        << replyJson(-5, "数据库升级中") << true << 0 << "" << true << retry << ""
        << QStringList{"数据库升级中，尝试第0次修复。", "数据库升级中"} << "previous" << 5LL << "old-token"
        << "";
    QTest::newRow("back-end down") << kDown << false << 0 << "" << true << retry << ""
                                   << QStringList{"正在启动"} << "previous" << 5LL << "old-token"
                                   << "";
    // With no reply the count is printed plus one: attemptCount 1 gives "第2次". Keep this apart
    // from the coded replies, which print the count unchanged.
    QTest::newRow("back-end down started before")
        << kDown << true << 1 << "" << true << retry << ""
        << QStringList{"网络连接失败01:NetworkError.ConnectionRefusedError : admin.auth，重新连接第2次。",
                       "正在启动"}
        << "previous" << 5LL << "old-token"
        << "";
    // startupError is appended after the usual text, so it is what the user is left with.
    QTest::newRow("back-end library failed")
        << kDown << false << 2 << "启动异常，请联系客服。" << true << retry << ""
        << QStringList{"正在启动", "启动异常，请联系客服。"} << "previous" << 5LL << "old-token"
        << "";
    QTest::newRow("data undecipherable")
        << SignInReplies::withData("bm90IGEgY2lwaGVy") << false << 0 << "" << true << retry << ""
        << QStringList{"系统错误101"} << "previous" << 5LL << "old-token"
        << "";
    // A success code without data is treated like data that cannot be deciphered: same text, same
    // retry, nothing kept.
    QTest::newRow("data missing") << okReply() << false << 0 << "" << true << retry << ""
                                  << QStringList{"系统错误101"} << "previous" << 5LL << "old-token"
                                  << "";
}

void TestAuthorisation::handlesReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, startedBefore);
    QFETCH(int, attemptCount);
    QFETCH(QString, startupError);
    QFETCH(bool, hadToken);
    QFETCH(int, step);
    QFETCH(QString, text);
    QFETCH(QStringList, statusTexts);
    QFETCH(QString, sessionKey);
    QFETCH(qint64, adminId);
    QFETCH(QString, token);
    QFETCH(QString, latestVersion);

    // Has to come before the request: authAdmin sends the stored token, and the handling of -2
    // depends on whether there is one.
    if (hadToken)
        QCoro::waitFor(keepSessionToken("old-token"));
    if (reply == kDown)
        globals().backendBaseUrl = closedAddress();
    else
        m_fake->setReply("admin.auth", reply);
    globals().startupError = startupError;

    // The two halves are called as separate steps: the request yields a BackendReply, and the
    // handler turns it and the attempt into an outcome. Nothing is displayed, so the texts can be
    // compared directly.
    const BackendReply answer = QCoro::waitFor(authAdmin());
    const AuthOutcome outcome =
        QCoro::waitFor(handleAuthReply(answer, AuthAttempt{startedBefore, attemptCount}));
    QCOMPARE(int(outcome.step), step);
    QCOMPARE(outcome.text, text);
    QCOMPARE(outcome.statusTexts, statusTexts);
    QCOMPARE(globals().sessionKey, sessionKey);
    QCOMPARE(globals().adminInfo().value("id").toInteger(), adminId);
    QCOMPARE(storedToken(), token);
    // Earlier rows set this to real versions, so the rows that expect an empty string also rely on
    // init giving them fresh globals.
    QCOMPARE(globals().latestVersion, latestVersion);
}

void TestAuthorisation::sendsVersionAndToken()
{
    QCoro::waitFor(keepSessionToken("old-token"));
    QCoro::waitFor(authAdmin());
    // The whole list is compared, so an extra field or a changed order fails as well.
    QCOMPARE(m_fake->lastRequest("admin.auth").fieldLines(),
             QStringList({"method=admin.auth", "version=25.10.23", "access_token=old-token"}));
}

void TestAuthorisation::overlayAtAttemptStart_data()
{
    QTest::addColumn<bool>("startedBefore");
    QTest::addColumn<int>("attemptCount");
    QTest::addColumn<QString>("text"); // kNone: the overlay is left as it is
    QTest::newRow("first attempt of the first start") << false << 0 << "准备启动";
    QTest::newRow("later attempt of the first start") << false << 3 << kNone;
    // An empty text is still a value and clears the overlay, whereas the row above returns no
    // value and leaves the previous text up.
    QTest::newRow("started before: no text") << true << 0 << "";
    QTest::newRow("started before, later attempt") << true << 2 << "";
}

void TestAuthorisation::overlayAtAttemptStart()
{
    QFETCH(bool, startedBefore);
    QFETCH(int, attemptCount);
    QFETCH(QString, text);
    QCOMPARE(attemptOverlayText(AuthAttempt{startedBefore, attemptCount}).value_or(kNone), text);
}

void TestAuthorisation::roleSignOut_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("signsOut");
    QTest::newRow("opened false") << okReply({{"role", QJsonObject{{"opened", false}}}}) << true;
    QTest::newRow("opened true") << okReply({{"role", QJsonObject{{"opened", true}}}}) << false;
    // Signing out takes an explicit false; a missing flag must not throw out an administrator.
    QTest::newRow("opened missing") << okReply({{"role", QJsonObject()}}) << false;
    // The flag says false here too, but the request failed, so its content is not used.
    QTest::newRow("failed request") << replyJson(-1, "x", {{"role", QJsonObject{{"opened", false}}}})
                                    << false;
}

void TestAuthorisation::roleSignOut()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, signsOut);
    m_fake->setReply("admin.role.get", reply);
    QCOMPARE(roleSignsOut(QCoro::waitFor(getAdminRole())), signsOut);
}

void TestAuthorisation::signIn_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("sessionKey");
    QTest::addColumn<QString>("adminName");

    const QJsonObject admin{{"id", 1}, {"username", "admin"}};
    // Carries neither version nor status, which shows that the login needs just the token, the key
    // and the administrator.
    const auto good = [&](int parts) {
        return SignInReplies::sealed({{"access_token", "tok-login"},
                                      {"uni_key", SignInReplies::uniKey(kSessionKey, parts)},
                                      {"admin", admin}});
    };
    QTest::newRow("signed in") << good(6) << int(SignInStep::SignedIn) << ""
                               << "tok-login" << kSessionKey << "admin";
    QTest::newRow("refused") << replyJson(-1, "用户名或密码错误") << int(SignInStep::Refused)
                             << "用户名或密码错误" << kNone << "previous"
                             << "kept";
    // Unusable data ends as Refused with a text of its own, 102 where the start-up authorisation
    // shows 101, and nothing is stored.
    QTest::newRow("no data") << okReply() << int(SignInStep::Refused) << "系统错误102" << kNone << "previous"
                             << "kept";
    QTest::newRow("data undecipherable")
        << SignInReplies::withData("%%%") << int(SignInStep::Refused) << "系统错误102" << kNone << "previous"
        << "kept";
    // The token stays stored when the session key cannot be derived.
    QTest::newRow("uni_key of 7 parts") << good(7) << int(SignInStep::SessionKeyFailed) << "系统初始化错误02"
                                        << "tok-login"
                                        << "previous"
                                        << "kept";
}

void TestAuthorisation::signIn()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, step);
    QFETCH(QString, message);
    QFETCH(QString, token);
    QFETCH(QString, sessionKey);
    QFETCH(QString, adminName);

    m_fake->setReply("admin.login", reply);
    // The leading :: is needed because the test slot of the same name hides the free function
    // inside this class.
    const SignInResult result = QCoro::waitFor(::signIn("admin", "admin123"));
    QCOMPARE(int(result.step), step);
    QCOMPARE(result.message, message);
    QCOMPARE(storedToken(), token);
    QCOMPARE(globals().sessionKey, sessionKey);
    // In the row with 7 parts this is still "kept" although the token is new: the administrator is
    // not replaced unless the key could be derived.
    QCOMPARE(globals().adminInfo().value("username").toString(), adminName);
}

QTEST_MAIN(TestAuthorisation)
#include "tst_authorisation.moc"

// The account requests as they go out (fields and their order) and the sign-in replies as the
// client reads them (data deciphered, refused when it is not what the back-end enciphers).
#include "account/account_requests.h"
#include "base/app_globals.h"
#include "base/local_cipher.h"
#include "base/settings_store.h"
#include "build_config.h"
#include "core/client_cipher.h"
#include "core/reply_json.h"
#include "support/fake_backend.h"
#include "support/sign_in_replies.h"
#include "support/test_environment.h"
#include "base/session_token.h"

#include <QCoroTask>
#include <QTest>

#include <functional>

using RequestCall = std::function<QCoro::Task<BackendReply>()>;
// Lets a data row carry a request as a value. Qt Test runs a _data function before init(), so the
// rows hold closures, and the request itself starts only in the test body, once the fake back-end
// is in place.
Q_DECLARE_METATYPE(RequestCall)

class TestAccountRequests final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sendsFields_data();
    void sendsFields();
    void addsStoredToken();
    void opensSignInReplies_data();
    void opensSignInReplies();
    void enciphersLikeOpenssl();

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<FakeBackend> m_fake;
};

void TestAccountRequests::init()
{
    // init() runs before every row, so each row starts with new settings, no stored token and an
    // empty list of requests. The exact counts and field lists below rest on that.
    m_env = std::make_unique<TestEnvironment>();
    m_env->openSettings();
    m_fake = std::make_unique<FakeBackend>();
    m_fake->useAsBackend();
}

void TestAccountRequests::cleanup()
{
    // Taken down in the reverse order of init(): the fake goes while the environment it was set up
    // in still stands.
    m_fake.reset();
    m_env.reset();
}

void TestAccountRequests::sendsFields_data()
{
    QTest::addColumn<RequestCall>("call");
    QTest::addColumn<QStringList>("fields");

    // authAdmin() takes no arguments, so the version line comes from the request function itself.
    // Among these rows only admin.auth and admin.login send it.
    QTest::newRow("admin.auth") << RequestCall([] { return authAdmin(); })
                                << QStringList{"method=admin.auth", "version=25.10.23"};
    QTest::newRow("admin.role.get") << RequestCall([] { return getAdminRole(); })
                                    << QStringList{"method=admin.role.get"};
    // The spaces and the Chinese characters have to arrive as typed, so this row fails if a value
    // is trimmed or arrives still encoded.
    QTest::newRow("admin.login") << RequestCall([] {
        return loginAdmin("管理 员", "p@ss word");
    }) << QStringList{"method=admin.login", "username=管理 员", "password=p@ss word", "version=25.10.23"};
    QTest::newRow("admin.get") << RequestCall([] { return getAdmin(); }) << QStringList{"method=admin.get"};
    QTest::newRow("captcha.forget.send") << RequestCall([] { return requestForgetCode("admin"); })
                                         << QStringList{"method=captcha.forget.send", "username=admin"};
    // The code travels as text. As a number, 012345 would lose its leading zero and no longer
    // match the code that was sent out.
    QTest::newRow("admin.forget") << RequestCall([] {
        return resetAdminPassword("admin", "new pw", "012345");
    }) << QStringList{"method=admin.forget", "username=admin", "password=new pw", "code=012345"};
    QTest::newRow("admin.add, empty email sent empty")
        << RequestCall([] { return addAdmin("u", "p", ""); })
        << QStringList{"method=admin.add", "username=u", "password=p", "email="};
    QTest::newRow("admin.search") << RequestCall([] { return searchAdmins(); })
                                  << QStringList{"method=admin.search"};
    // An id beyond a double's exact range stays exact.
    QTest::newRow("admin.update") << RequestCall(
                                         [] { return updateAdmin(9007199254740993LL, "u", "p", "e@x.cn"); })
                                  << QStringList{"method=admin.update", "admin_id=9007199254740993",
                                                 "username=u", "password=p", "email=e@x.cn"};
}

void TestAccountRequests::sendsFields()
{
    QFETCH(RequestCall, call);
    QFETCH(QStringList, fields);
    // Blocks until the coroutine has finished while the event loop keeps running. The reply is
    // dropped, because these rows are about what went out.
    QCoro::waitFor(call());
    // Exactly one request, so a repeated or an additional call fails here before the fields are
    // compared.
    QCOMPARE(m_fake->requests().size(), 1);
    // The whole list is compared, so a missing field, an extra one or another order fails. No
    // token is stored in these rows, which is why none expects an access_token line.
    QCOMPARE(m_fake->requests().first().fieldLines(), fields);
}

void TestAccountRequests::addsStoredToken()
{
    // The token has to be kept before the request is made. searchAdmins() is not handed it and
    // still sends it, after the method line.
    QCoro::waitFor(keepSessionToken("tok-9"));
    QCoro::waitFor(searchAdmins());
    QCOMPARE(m_fake->lastRequest("admin.search").fieldLines(),
             QStringList({"method=admin.search", "access_token=tok-9"}));
}

void TestAccountRequests::opensSignInReplies_data()
{
    // Each row gives one reply that both sign-in calls read. The two codes have columns of their
    // own because a refused reply becomes -101 for admin.auth and -102 for admin.login.
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<qint64>("authCode");
    QTest::addColumn<qint64>("loginCode");
    QTest::addColumn<QString>("msg");
    QTest::addColumn<QString>("token");

    const QJsonObject real{{"code", 7}, {"status", 1}, {"access_token", "tok"}, {"msg", "好"}};
    // The enciphered object says code 7 and the caller must see 0: once the data opens, the code
    // inside it does not count. The message and the token do come from inside.
    QTest::newRow("deciphered, code set to 0") << SignInReplies::sealed(real) << 0LL << 0LL << "好"
                                               << "tok";
    // A reply that already reports a failure passes through both calls with its own code and
    // message. It is not turned into -101 or -102 for having no data to decipher.
    QTest::newRow("other code unchanged")
        << replyJson(-5, "用户名或密码错误") << -5LL << -5LL << "用户名或密码错误"
        << "";
    // Success without data is refused. The empty msg column is not compared in the -101 rows,
    // since the test body expects fixed texts there.
    QTest::newRow("data missing") << okReply() << -101LL << -102LL << ""
                                  << "";
    // The content would be valid if it were enciphered. Sent in the clear it is refused, and its
    // token must not reach the caller.
    QTest::newRow("data not enciphered")
        << SignInReplies::withData(R"({"status":1,"access_token":"tok"})") << -101LL << -102LL << ""
        << "";
    // Here data is a JSON object where a ciphertext string is expected.
    QTest::newRow("data not a text") << okReply({{"data", QJsonObject{{"status", 1}}}}) << -101LL << -102LL
                                     << ""
                                     << "";
    const QString key = SignInReplies::builtinKey();
    // The key is right and deciphering works, but the result is not JSON, so the refusal comes
    // from a later step than in the rows above.
    QTest::newRow("deciphers to plain text")
        << SignInReplies::withData(ClientCipher::encipher("hello", key)) << -101LL << -102LL << ""
        << "";
    // This one is valid JSON under the right key, yet a list has no fields to read, so it is
    // refused as well.
    QTest::newRow("deciphers to a list")
        << SignInReplies::withData(ClientCipher::encipher("[1,2]", key)) << -101LL << -102LL << ""
        << "";
    // The key has the usual 32 characters but is not the built-in one, so it is the content that
    // fails and not the key length.
    QTest::newRow("enciphered with another key")
        << SignInReplies::withData(
               ClientCipher::encipher(R"({"status":1})", "0123456789abcdef0123456789abcdef"))
        << -101LL << -102LL << ""
        << "";
}

void TestAccountRequests::opensSignInReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(qint64, authCode);
    QFETCH(qint64, loginCode);
    QFETCH(QString, msg);
    QFETCH(QString, token);

    // Both methods get the same reply, so each row covers both readers in one run.
    m_fake->setReply("admin.auth", reply);
    m_fake->setReply("admin.login", reply);
    const BackendReply auth = QCoro::waitFor(authAdmin());
    const BackendReply login = QCoro::waitFor(loginAdmin("a", "b"));
    QCOMPARE(auth.code(), authCode);
    QCOMPARE(login.code(), loginCode);
    // In the refused rows the expected token is empty, which shows that nothing of a rejected
    // reply is passed on.
    QCOMPARE(auth.text("access_token"), token);
    // Checking one code is enough, because the rows pair -101 with -102. The message ends in the
    // digits of the code without the minus sign: -101 gives 系统错误101.
    if (authCode == -101) {
        QCOMPARE(auth.msg(), QStringLiteral("系统错误101"));
        QCOMPARE(login.msg(), QStringLiteral("系统错误102"));
    } else {
        QCOMPARE(auth.msg(), msg);
        QCOMPARE(login.msg(), msg);
    }
}

void TestAccountRequests::enciphersLikeOpenssl()
{
    // The vector of the cipher tests, made with `openssl enc -aes-256-cbc` under this key.
    const QString key = QStringLiteral("4d1f9c0b7a3e58f26c0d91b4e7a2f35c");
    // The fixed four-character prefix makes the result repeatable. The text has 31 bytes in UTF-8
    // and the prefix adds 4; these 35 are padded to 48 bytes, which are 64 characters in Base64.
    QCOMPARE(ClientCipher::encipherWithPrefix(QStringLiteral(R"({"code":0,"msg":"登录成功"})"), key, "xxxx"),
             QStringLiteral("umpXjdn8qwEflZqD7TlzfOWf4igyXLQ1/MPPThKdCrcZ9jo9YFOuCit1zEqrY1up"));
    // Random prefixes differ, the text read back does not.
    const QString a = ClientCipher::encipher("同一段文字", key);
    const QString b = ClientCipher::encipher("同一段文字", key);
    QVERIFY(a != b);
    // Deciphering also removes the random prefix, so both results equal the text that went in.
    QCOMPARE(decipherWithKey(a, key), QStringLiteral("同一段文字"));
    QCOMPARE(decipherWithKey(b, key), QStringLiteral("同一段文字"));
    // A key of five characters gives an empty string, so a caller can detect the failure by
    // testing for empty.
    QVERIFY(ClientCipher::encipher("x", "short").isEmpty());
}

QTEST_MAIN(TestAccountRequests)
#include "tst_account_requests.moc"

// Sign-in, authorisation, users and password recovery against the real stand-in back-end, as
// the client meets it: from its demo administrator, and from a back-end with none yet.
#include "admin_area.h"
#include "account/account_requests.h"
#include "account/admin_users.h"
#include "account/authorisation.h"
#include "account/password_recovery.h"
#include "account/sign_in.h"
#include "base/app_globals.h"
#include "common/navigation/navigation.h"
#include "base/settings_store.h"
#include "standin_service.h"
#include "support/test_environment.h"
#include "base/session_token.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Runs one complete authorisation, request and handling of the reply, with a fresh AuthAttempt
// each time. Only the step is returned; the token, the session key and the user are left in the
// globals and the settings, where the tests look for them afterwards.
AuthStep authorise()
{
    const BackendReply reply = QCoro::waitFor(authAdmin());
    return QCoro::waitFor(handleAuthReply(reply, AuthAttempt{})).step;
}

// Gives an empty string both for a missing token and for an empty one. Tests that need the entry
// to be gone ask containsKey() instead.
QString storedToken()
{
    return globals().settings->getString("access_token").value_or(QString());
}

// Readable and writable by its owner, by nobody else.
bool ownerOnly(const QString &path)
{
    // Any single one of these six bits is enough to fail the check.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions permissions = QFile::permissions(path);
    // Owner read access is required too, so a path that reports no permissions at all does not
    // pass.
    return (permissions & others) == 0 && permissions.testFlag(QFileDevice::ReadOwner);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, and an empty text contains no secret. Callers
    // therefore first check for something that must be there, and only then for what must not.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// Runs the client code against a service living in the same process, over local HTTP. Each test
// has its own settings, data directory and port. Within a test the steps build on each other
// through the stored token and the globals, so their order matters.
class TestAccountStandin final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void signsInAndKeepsSession();
    void managesUsers();
    void recoversPassword();
    void setsFirstAdministrator();

private:
    void startService();
    void signInAsAdmin();

    std::unique_ptr<TestEnvironment> m_env;
    // Outlives the service, so that a restarted one finds the records of the one before. It is
    // declared ahead of m_service and therefore also destroyed after it.
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<StandinService> m_service;
};

void TestAccountStandin::init()
{
    // Without this variable the service starts with its demo administrator, which most tests here
    // sign in as. A value from the surrounding shell could take that user away.
    qunsetenv("BRIVELLO_STANDIN_DEMO");
    m_env = std::make_unique<TestEnvironment>();
    m_env->openSettings();
    m_data = std::make_unique<QTemporaryDir>();
    startService();
}

void TestAccountStandin::cleanup()
{
    // The service works in the data directory, so it has to be gone before the directory is
    // deleted.
    m_service.reset();
    m_env.reset();
    m_data.reset();
    // setsFirstAdministrator() sets the variable for the whole process. Removing it keeps the
    // setting from reaching whatever runs next.
    qunsetenv("BRIVELLO_STANDIN_DEMO");
}

void TestAccountStandin::startService()
{
    // The old service ends before the new one opens the same directory, so two of them never work
    // on the same records.
    m_service.reset();
    m_service = std::make_unique<StandinService>(m_data->path());
    // Port 0 asks the system for a free port. The number differs from start to start, which is why
    // the base URL is built again after each one.
    QVERIFY(m_service->listen(0));
    globals().backendBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(m_service->port());
}

void TestAccountStandin::signInAsAdmin()
{
    // Signing in fills the stored token, the session key and the user in the globals; later calls
    // in the test depend on them. A failed comparison here returns from this helper only, and the
    // calling test goes on.
    const SignInResult result = QCoro::waitFor(signIn("admin", "admin123"));
    QCOMPARE(int(result.step), int(SignInStep::SignedIn));
}

void TestAccountStandin::signsInAndKeepsSession()
{
    // No token yet: the login screen follows.
    QCOMPARE(authorise(), AuthStep::OpenLogin);
    // The version arrives with the authorisation reply, even when that reply leads to the login
    // screen.
    QCOMPARE(globals().latestVersion, QStringLiteral("25.10.23"));

    // A wrong password, an unknown name and an empty password give the same message, so the answer
    // does not tell which part was wrong.
    for (const auto &[name, password] :
         {std::pair{"admin", "wrong"}, {"nobody", "admin123"}, {"admin", ""}}) {
        const SignInResult refused = QCoro::waitFor(signIn(name, password));
        QCOMPARE(int(refused.step), int(SignInStep::Refused));
        QCOMPARE(refused.message, QStringLiteral("用户名或密码错误"));
    }
    // The refused attempts must leave neither a token nor a session key behind.
    QVERIFY(!globals().settings->containsKey("access_token"));
    QVERIFY(globals().sessionKey.isEmpty());

    signInAsAdmin();
    const QString token = storedToken();
    const QString sessionKey = globals().sessionKey;
    // Token and key are remembered here because the steps below wipe the globals and restart the
    // service, and must end with these same values.
    QVERIFY(token.size() >= 32);
    QCOMPARE(sessionKey.size(), 32);
    QCOMPARE(globals().adminInfo().value("username").toString(), QStringLiteral("admin"));
    QCOMPARE(globals().adminInfo().value("id").toInteger(), 1);
    QVERIFY(!globals().adminInfo().contains("password"));
    // The token is kept protected in the settings file.
    globals().settings->flush();
    const QByteArray settingsFile = readFile(globals().settings->filePath());
    // This has to hold before the next check means anything: a file that could not be read would
    // also not contain the token.
    QVERIFY(settingsFile.contains("\"access_token\": \"enc1:"));
    QVERIFY(!settingsFile.contains(token.toUtf8()));

    // The home screen's authorisation keeps the session.
    globals().sessionKey.clear();
    // With the session key cleared as well, this is the state of a client just started: only the
    // token in the settings is left. The user and the key checked below can then only have come
    // from the authorisation.
    globals().setAdminInfo({{"id", 0}});
    QCOMPARE(authorise(), AuthStep::Proceed);
    // The running session is taken up again; a new token or another key would mean a second
    // session.
    QCOMPARE(storedToken(), token);
    QCOMPARE(globals().sessionKey, sessionKey);
    QCOMPARE(globals().adminInfo().value("username").toString(), QStringLiteral("admin"));
    QVERIFY(!roleSignsOut(QCoro::waitFor(getAdminRole())));

    // The saved records hold no secret in the clear, and only their user may read them.
    const QString areaPath = QDir(m_data->path()).filePath("admin.json");
    const QByteArray area = readFile(areaPath);
    QVERIFY(area.contains("password_hash"));
    // The password, the token and the session key are each searched for as plain text. The check
    // above has already shown that the file was read.
    for (const QString &secret : {QStringLiteral("admin123"), token, sessionKey})
        QVERIFY2(!area.contains(secret.toUtf8()), qPrintable(secret));
    QVERIFY(ownerOnly(areaPath));
    QVERIFY(ownerOnly(m_data->path()));

    // A restart of the back-end keeps the user signed in.
    startService();
    // Clearing the key makes the comparison below meaningful: the restarted service must have read
    // it back from its directory.
    globals().sessionKey.clear();
    QCOMPARE(authorise(), AuthStep::Proceed);
    QCOMPARE(globals().sessionKey, sessionKey);
    QVERIFY(QCoro::waitFor(searchAdmins()).ok());

    // Signing out forgets the session; the back-end then asks for a login again.
    QVERIFY(QCoro::waitFor(logout()));
    // An object with nothing but id 0 stands for nobody signed in. The same value is expected when
    // a back-end has no administrator yet.
    QCOMPARE(globals().adminInfo(), QJsonObject({{"id", 0}}));
    QVERIFY(globals().sessionKey.isEmpty());
    QVERIFY(!globals().settings->containsKey("access_token"));
    QCOMPARE(currentRouteName(), QStringLiteral("/"));
    QCOMPARE(authorise(), AuthStep::OpenLogin);
    // With the token gone the list is refused with -2, the code this back-end also gives for a
    // forged or an ended session.
    QCOMPARE(QCoro::waitFor(searchAdmins()).code(), -2);
}

void TestAccountStandin::managesUsers()
{
    signInAsAdmin();
    QJsonArray users = AdminUsers::userList(QCoro::waitFor(searchAdmins()));
    QCOMPARE(users.size(), 1);
    QJsonObject admin = users.first().toObject();
    // Replaces the password field of the object it is given, in place. The object is a copy taken
    // from the array, so the list itself does not change.
    AdminUsers::openPasswordForEdit(admin);
    QCOMPARE(admin.value("password").toString(), QStringLiteral("admin123"));

    QJsonObject form = AdminUsers::newUserForm();
    form.insert("username", "editor");
    form.insert("password", "pw-1");
    QVERIFY(QCoro::waitFor(AdminUsers::saveUser(form)).ok());
    // The same form is sent a second time. The name exists by now, so the second save is refused
    // and the list below still has two users.
    QCOMPARE(QCoro::waitFor(AdminUsers::saveUser(form)).msg(), QStringLiteral("用户名已存在"));

    users = AdminUsers::userList(QCoro::waitFor(searchAdmins()));
    QCOMPARE(users.size(), 2);
    QJsonObject editor = users.at(1).toObject();
    QCOMPARE(editor.value("username").toString(), QStringLiteral("editor"));
    AdminUsers::openPasswordForEdit(editor);
    QCOMPARE(editor.value("password").toString(), QStringLiteral("pw-1"));
    // This object came from the list and carries an id, so saving it changes the existing user.
    // The name and the password change together.
    editor.insert("username", "editor2");
    editor.insert("password", "pw-2");
    QVERIFY(QCoro::waitFor(AdminUsers::saveUser(editor)).ok());
    // Renaming to a name that another user has is refused just like adding it.
    editor.insert("username", "admin");
    QCOMPARE(QCoro::waitFor(AdminUsers::saveUser(editor)).msg(), QStringLiteral("用户名已存在"));
    // No user has the id 99, so there is nothing to update.
    editor.insert("id", 99);
    QVERIFY(!QCoro::waitFor(AdminUsers::saveUser(editor)).ok());

    // Kept aside because signing in as the other user replaces the stored token.
    const QString adminToken = storedToken();
    // The old password no longer opens the renamed account and the new one does, so the update
    // changed both the name and the password.
    QCOMPARE(int(QCoro::waitFor(signIn("editor2", "pw-1")).step), int(SignInStep::Refused));
    QCOMPARE(int(QCoro::waitFor(signIn("editor2", "pw-2")).step), int(SignInStep::SignedIn));
    QVERIFY(storedToken() != adminToken);

    // Without a valid token nobody adds users once an administrator exists.
    QCoro::waitFor(dropSessionToken());
    QCOMPARE(QCoro::waitFor(addAdmin("intruder", "x", "")).code(), -2);
    QCoro::waitFor(keepSessionToken("forged"));
    QCOMPARE(QCoro::waitFor(addAdmin("intruder", "x", "")).code(), -2);
    // The administrator's token is still valid after the other user's sign-in: one session does
    // not end another. The list still has two users, so neither refused call added one.
    QCoro::waitFor(keepSessionToken(adminToken));
    QCOMPARE(AdminUsers::userList(QCoro::waitFor(searchAdmins())).size(), 2);
}

void TestAccountStandin::recoversPassword()
{
    // Before sign-in the back-end names only the administrator.
    const BackendReply got = QCoro::waitFor(getAdmin());
    QVERIFY(got.ok());
    // The whole object is compared, so an id, an email or a password sent along would fail here.
    QCOMPARE(got.object("admin"), QJsonObject({{"username", "admin"}}));

    PasswordRecovery recovery(got.object("admin"));
    const PasswordRecovery::Notice sent = QCoro::waitFor(recovery.sendCode());
    QCOMPARE(int(sent.kind), int(PasswordRecovery::Notice::Kind::Info));
    const QString codeFile = QDir(m_data->path()).filePath(QLatin1String(AdminArea::recoveryCodeFileName));
    QCOMPARE(sent.text, QStringLiteral("验证码已发送至：") + QDir::toNativeSeparators(codeFile));
    QVERIFY(ownerOnly(codeFile));
    const auto match = QRegularExpression("\\d{6}").match(QString::fromUtf8(readFile(codeFile)));
    QVERIFY(match.hasMatch());
    // Sending a code starts the waiting time before the next one. It is stopped so that it does
    // not run on through the rest of the test.
    recovery.stopCountdown();

    recovery.form().insert("password", "fresh-pw");
    // Picks a code that is sure to be wrong: 000000, unless that happens to be the real one, in
    // which case 111111.
    recovery.form().insert("code", match.captured() == "000000" ? "111111" : "000000");
    PasswordRecovery::Notice reset = QCoro::waitFor(recovery.resetPassword());
    QCOMPARE(reset.text, QStringLiteral("验证码错误"));

    // The wrong attempt has not used up the code, so the right one is still accepted.
    recovery.form().insert("code", match.captured());
    reset = QCoro::waitFor(recovery.resetPassword());
    QCOMPARE(int(reset.kind), int(PasswordRecovery::Notice::Kind::Success));
    // A successful reset also removes the file with the code.
    QVERIFY(!QFile::exists(codeFile));
    // The code holds once.
    QCOMPARE(QCoro::waitFor(recovery.resetPassword()).text, QStringLiteral("验证码已失效，请重新获取"));

    // The reset replaces the password: the old one is refused from now on.
    QCOMPARE(int(QCoro::waitFor(signIn("admin", "admin123")).step), int(SignInStep::Refused));
    QCOMPARE(int(QCoro::waitFor(signIn("admin", "fresh-pw")).step), int(SignInStep::SignedIn));

    PasswordRecovery unknown(QJsonObject{{"username", "nobody"}});
    QCOMPARE(QCoro::waitFor(unknown.sendCode()).text, QStringLiteral("用户不存在"));
}

void TestAccountStandin::setsFirstAdministrator()
{
    // Has to be set before the service starts. The service from init() has already put its demo
    // administrator into the first directory, so a new, empty one is needed as well.
    qputenv("BRIVELLO_STANDIN_DEMO", "none");
    m_data = std::make_unique<QTemporaryDir>();
    startService();

    // Without an administrator the authorisation gives a session, so the first one can be set.
    QCOMPARE(authorise(), AuthStep::Proceed);
    QCOMPARE(globals().adminInfo(), QJsonObject({{"id", 0}}));
    // The session has a key and a token although it belongs to no user.
    QCOMPARE(globals().sessionKey.size(), 32);
    QVERIFY(mayOpenFirstAdminDialog());
    // Remembered to show that a second authorisation returns the same session, and later that this
    // session has ended.
    const QString guest = storedToken();
    QVERIFY(!guest.isEmpty());
    QVERIFY(!roleSignsOut(QCoro::waitFor(getAdminRole())));
    QCOMPARE(authorise(), AuthStep::Proceed);
    QCOMPARE(storedToken(), guest); // the same session, not a new one per attempt

    QVERIFY(QCoro::waitFor(createFirstAdmin("chief", "first-pw", "chief@example.com")).ok());
    // Creating the administrator drops the token of the session used for it, so the next
    // authorisation leads to the login screen.
    QVERIFY(!globals().settings->containsKey("access_token"));
    QCOMPARE(authorise(), AuthStep::OpenLogin);
    // The session without an administrator has ended.
    QCoro::waitFor(keepSessionToken(guest));
    // The old token is put back by hand to show that the back-end itself refuses it, not just that
    // the client forgot it. It cannot be used to add another administrator either.
    QCOMPARE(QCoro::waitFor(getAdminRole()).code(), -2);
    QCOMPARE(QCoro::waitFor(addAdmin("second", "x", "")).code(), -2);

    QCOMPARE(int(QCoro::waitFor(signIn("chief", "first-pw")).step), int(SignInStep::SignedIn));
    // The email given when the administrator was created comes back with the sign-in.
    QCOMPARE(globals().adminInfo().value("email").toString(), QStringLiteral("chief@example.com"));
}

QTEST_MAIN(TestAccountStandin)
#include "tst_account_standin.moc"

// The forms of the account screens: field checks, the user dialog's record and save, the
// forgot-password countdown and requests, the first administrator's save and sign-out.
#include "account/account_requests.h"
#include "account/account_validators.h"
#include "account/admin_users.h"
#include "account/password_recovery.h"
#include "account/sign_in.h"
#include "base/app_globals.h"
#include "common/navigation/navigation.h"
#include "base/settings_store.h"
#include "core/client_cipher.h"
#include "core/reply_json.h"
#include "support/fake_backend.h"
#include "support/test_environment.h"
#include "base/session_token.h"

#include <QCoroTask>
#include <QTest>

using namespace AccountValidators;
using Validator = std::optional<QString> (*)(const QString &, QJsonObject &);
// QTest keeps column values by metatype, so the function pointer type has to be declared as one
// before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(Validator)

namespace {
// Both the key some passwords are enciphered with and the one put into the globals; the two must
// be equal for a password to be shown again.
const QString kSessionKey = QStringLiteral("0123456789abcdef0123456789abcdef");
// Takes the place of an empty optional through value_or, so that "no message" can be compared, and
// printed on failure, like any other text.
const QString kNone = QStringLiteral("<none>");
} // namespace

// Each private slot is a test, apart from init and cleanup and the _data slots, which supply the
// rows for the test of the same name. Tests talk to a fake backend: they set its reply, wait for
// the coroutine, then compare the result and the fields that were sent.
class TestAccountForms final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void validators_data();
    void validators();
    void userPasswordForEdit_data();
    void userPasswordForEdit();
    void savesUsers();
    void recoveryCountdown();
    void recoveryRequests();
    void recoveryGoneWhileSending();
    void firstAdministrator();
    void logoutResetsState();

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<FakeBackend> m_fake;
};

void TestAccountForms::init()
{
    // QTest runs init before each test and before each data row, so replies and recorded requests
    // start afresh every time.
    m_env = std::make_unique<TestEnvironment>();
    m_env->openSettings();
    m_fake = std::make_unique<FakeBackend>();
    m_fake->useAsBackend();
}

void TestAccountForms::cleanup()
{
    // Torn down in the reverse order of init, so the environment outlives the backend set up
    // inside it.
    m_fake.reset();
    m_env.reset();
}

void TestAccountForms::validators_data()
{
    QTest::addColumn<Validator>("validator");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message"); // kNone: valid
    QTest::addColumn<QString>("key");     // where a valid text is stored, empty: nowhere

    // The cast gives the streamed value the exact type of the column, which QTest checks.
    QTest::newRow("username empty") << Validator(validateUsername) << ""
                                    << "请输入用户名"
                                    << "";
    // The blanks around the name are part of the expected value: the text is stored as typed, not
    // trimmed.
    QTest::newRow("username") << Validator(validateUsername) << " 管理员 " << kNone << "username";
    QTest::newRow("password empty") << Validator(validatePassword) << ""
                                    << "请输入密码"
                                    << "";
    QTest::newRow("password") << Validator(validatePassword) << "pw" << kNone << "password";
    QTest::newRow("repeat empty") << Validator(validateRepeatPassword) << ""
                                  << "请再输入一次密码"
                                  << "";
    // Compared with the password already in the form, which validators() sets to "stored".
    QTest::newRow("repeat differs") << Validator(validateRepeatPassword) << "pw2"
                                    << "两次输入的密码不一致"
                                    << "";
    // Valid, yet with no key: the repeated password is only compared and must not be added to the
    // form.
    QTest::newRow("repeat matches") << Validator(validateRepeatPassword) << "stored" << kNone << "";
    QTest::newRow("email empty") << Validator(validateEmail) << ""
                                 << "请输入邮箱"
                                 << "";
    QTest::newRow("email without @") << Validator(validateEmail) << "admin.example.com"
                                     << "请输入正确的邮箱账号"
                                     << "";
    QTest::newRow("email") << Validator(validateEmail) << "a@example.com" << kNone << "email";
    QTest::newRow("code empty") << Validator(validateCode) << ""
                                << "请输入验证码"
                                << "";
    // The leading 0 has to survive, so the code is kept as text and not as a number.
    QTest::newRow("code") << Validator(validateCode) << "012345" << kNone << "code";
    QTest::newRow("new password empty") << Validator(validateNewPassword) << ""
                                        << "请输入新密码"
                                        << "";
    QTest::newRow("new password") << Validator(validateNewPassword) << "n" << kNone << "password";
}

void TestAccountForms::validators()
{
    QFETCH(Validator, validator);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QString, key);
    const QJsonObject before{{"password", "stored"}};
    QJsonObject form = before;
    // The whole form is compared afterwards, so a refused text must leave it untouched and an
    // accepted one may change its own key only. For the row "password", "pw" replaces "stored";
    // for "username", "stored" stays beside the new name.
    QCOMPARE(validator(text, form).value_or(kNone), message);
    QJsonObject expected = before;
    if (!key.isEmpty())
        expected.insert(key, text);
    QCOMPARE(form, expected);
}

void TestAccountForms::userPasswordForEdit_data()
{
    // A QJsonValue column can also carry Undefined, which the last row uses for a record without
    // the field.
    QTest::addColumn<QJsonValue>("password");
    QTest::addColumn<QString>("shown");
    QTest::newRow("enciphered with the session key")
        << QJsonValue(ClientCipher::encipher("s3cret 密码", kSessionKey)) << "s3cret 密码";
    // Never the ciphertext: the form then asks for a password.
    QTest::newRow("enciphered with another key")
        << QJsonValue(ClientCipher::encipher("s3cret", "fedcba9876543210fedcba9876543210")) << "";
    QTest::newRow("not enciphered") << QJsonValue("plain-password") << "";
    QTest::newRow("empty") << QJsonValue("") << "";
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "";
}

void TestAccountForms::userPasswordForEdit()
{
    QFETCH(QJsonValue, password);
    QFETCH(QString, shown);
    globals().sessionKey = kSessionKey;
    QJsonObject record{{"id", 2}, {"username", "editor"}, {"email", "e@x.cn"}};
    // The undefined row leaves the key out, so the record really lacks a password.
    if (!password.isUndefined())
        record.insert("password", password);
    AdminUsers::openPasswordForEdit(record);
    // toString() also gives an empty text for a missing or non-string value, so the rows expecting
    // "" accept a removed field as well as an emptied one.
    QCOMPARE(record.value("password").toString(), shown);
    QCOMPARE(record.value("username").toString(), QStringLiteral("editor"));
}

void TestAccountForms::savesUsers()
{
    QJsonObject form = AdminUsers::newUserForm();
    // Id 0 marks a user not saved yet: it selects the add title here and admin.add below, while id
    // 4 selects the edit title and admin.update. The form has no email, which is why the add
    // request carries an empty one.
    QCOMPARE(form, QJsonObject({{"id", 0}, {"username", ""}, {"password", ""}}));
    QCOMPARE(AdminUsers::dialogTitle(form), QStringLiteral("添加用户"));
    form.insert("username", "new");
    form.insert("password", "pw");
    m_fake->setReply("admin.add", replyJson(-1, "用户名已存在"));
    const BackendReply added = QCoro::waitFor(AdminUsers::saveUser(form));
    QCOMPARE(added.msg(), QStringLiteral("用户名已存在"));
    // Comparing the list of lines checks the order of the fields too, and that nothing else was
    // sent.
    QCOMPARE(m_fake->lastRequest("admin.add").fieldLines(),
             QStringList({"method=admin.add", "username=new", "password=pw", "email="}));

    const QJsonObject record{{"id", 4}, {"username", "editor"}, {"password", "pw2"}, {"email", "e@x.cn"}};
    QCOMPARE(AdminUsers::dialogTitle(record), QStringLiteral("编辑用户"));
    // No reply was set for admin.update, so this relies on the fake answering with success by
    // default.
    QVERIFY(QCoro::waitFor(AdminUsers::saveUser(record)).ok());
    QCOMPARE(m_fake->lastRequest("admin.update").fieldLines(),
             QStringList(
                 {"method=admin.update", "admin_id=4", "username=editor", "password=pw2", "email=e@x.cn"}));

    // The second element is not an object and must be skipped, which leaves one user of two. A
    // reply without the list, as set next, has to give an empty result.
    m_fake->setReply("admin.search", okReply({{"admin_list", QJsonArray{QJsonObject{{"id", 1}}, "junk"}}}));
    QCOMPARE(AdminUsers::userList(QCoro::waitFor(searchAdmins())).size(), 1);
    m_fake->setReply("admin.search", okReply());
    QVERIFY(AdminUsers::userList(QCoro::waitFor(searchAdmins())).isEmpty());
}

void TestAccountForms::recoveryCountdown()
{
    m_fake->setReply("captcha.forget.send", okReply({{"to", "a***@example.com"}}));
    // Of the administrator only the name is kept.
    PasswordRecovery recovery(
        QJsonObject{{"id", 1}, {"username", "admin"}, {"password", "x"}, {"email", "a@x"}});
    QCOMPARE(recovery.form(), QJsonObject({{"username", "admin"}, {"password", ""}, {"code", ""}}));
    QCOMPARE(recovery.codeButtonText(), QStringLiteral("发送邮箱验证码"));
    QVERIFY(!recovery.sendRefusal());
    // The countdown ticks only when the test lets it: a busy machine may not run the test for a
    // second between two checks.
    constexpr int kNoTick = 3600 * 1000;
    // One hour between ticks holds the countdown at 60 while the texts are checked.
    recovery.setTickInterval(kNoTick);

    const PasswordRecovery::Notice sent = QCoro::waitFor(recovery.sendCode());
    QCOMPARE(int(sent.kind), int(PasswordRecovery::Notice::Kind::Info));
    QCOMPARE(sent.text, QStringLiteral("验证码已发送至：a***@example.com"));
    QVERIFY(recovery.isCountingDown());
    QCOMPARE(recovery.codeButtonText(), QStringLiteral("重新获取(60s)"));
    QCOMPARE(recovery.sendRefusal().value_or(kNone), QStringLiteral("请60s后重试"));
    // One tick.
    const QMetaObject::Connection once = connect(&recovery, &PasswordRecovery::countdownChanged, this,
                                                 [&recovery] { recovery.setTickInterval(kNoTick); });
    recovery.setTickInterval(10);
    QTRY_COMPARE(recovery.countdown(), 59);
    // Left connected, the handler would restore the hour on the next tick and the fast run down to
    // 0 below would never finish.
    disconnect(once);
    QCOMPARE(recovery.codeButtonText(), QStringLiteral("重新获取(59s)"));
    QCOMPARE(recovery.sendRefusal().value_or(kNone), QStringLiteral("请59s后重试"));

    // A refused press sends nothing.
    const PasswordRecovery::Notice again = QCoro::waitFor(recovery.sendCode());
    QCOMPARE(again.text, QStringLiteral("请59s后重试"));
    // Still the one request of the first press.
    QCOMPARE(m_fake->requests("captcha.forget.send").size(), 1);

    // At 0 the button is idle again.
    recovery.setTickInterval(5);
    // The 59 ticks left take about 0.3 s at 5 ms each, well within the 5 s that QTRY_VERIFY waits
    // by default.
    QTRY_VERIFY(!recovery.isCountingDown());
    // The count goes back to 60 when it runs out, so 0 is not what an idle dialog reports and the
    // next send starts from the full time.
    QCOMPARE(recovery.countdown(), 60);
    QCOMPARE(recovery.codeButtonText(), QStringLiteral("发送邮箱验证码"));

    // Closing the dialog stops a running countdown.
    recovery.setTickInterval(1000);
    QCoro::waitFor(recovery.sendCode());
    QVERIFY(recovery.isCountingDown());
    recovery.stopCountdown();
    QVERIFY(!recovery.isCountingDown());
    QCOMPARE(recovery.countdown(), 60);
    QVERIFY(!recovery.sendRefusal());

    // form() hands out the form itself, so the edit reaches the object. The countdown is already
    // stopped, so the refusal can only come from the empty name.
    recovery.form().insert("username", "");
    QCOMPARE(recovery.sendRefusal().value_or(kNone), QStringLiteral("请输入用户名"));
}

void TestAccountForms::recoveryRequests()
{
    PasswordRecovery recovery(QJsonObject{{"username", "admin"}});
    m_fake->setReply("captcha.forget.send", replyJson(-1, "用户不存在"));
    const PasswordRecovery::Notice failed = QCoro::waitFor(recovery.sendCode());
    QCOMPARE(int(failed.kind), int(PasswordRecovery::Notice::Kind::Error));
    QCOMPARE(failed.text, QStringLiteral("用户不存在"));
    // A failed send starts no countdown, so the user can try again at once.
    QVERIFY(!recovery.isCountingDown());

    recovery.form().insert("password", "new pw");
    recovery.form().insert("code", "123456");
    m_fake->setReply("admin.forget", replyJson(-1, "验证码错误"));
    PasswordRecovery::Notice reset = QCoro::waitFor(recovery.resetPassword());
    QCOMPARE(int(reset.kind), int(PasswordRecovery::Notice::Kind::Error));
    QCOMPARE(reset.text, QStringLiteral("验证码错误"));
    // The dialog stays open after a refusal, and the form keeps its values: the second attempt
    // below succeeds without filling them in again.
    QVERIFY(!reset.closeDialog);
    QCOMPARE(m_fake->lastRequest("admin.forget").fieldLines(),
             QStringList({"method=admin.forget", "username=admin", "password=new pw", "code=123456"}));

    m_fake->setReply("admin.forget", okReply());
    reset = QCoro::waitFor(recovery.resetPassword());
    QCOMPARE(int(reset.kind), int(PasswordRecovery::Notice::Kind::Success));
    QCOMPARE(reset.text, QStringLiteral("密码重置成功"));
    QVERIFY(reset.closeDialog);
}

void TestAccountForms::recoveryGoneWhileSending()
{
    // Holding the reply keeps the request under way for as long as the test needs to delete its
    // owner.
    m_fake->holdReplies("captcha.forget.send");
    auto *recovery = new PasswordRecovery(QJsonObject{{"username", "admin"}});
    QCoro::Task<PasswordRecovery::Notice> sending = recovery->sendCode();
    // Waits until the request has reached the fake; deleting earlier would not test the case of a
    // request in flight.
    QVERIFY(m_fake->waitForHeld("captcha.forget.send"));
    delete recovery; // the dialog closed while the request ran
    m_fake->releaseHeld();
    // The task can only be moved. Once resumed, the coroutine has to notice that its object is
    // gone and return an empty notice without touching it.
    const PasswordRecovery::Notice notice = QCoro::waitFor(std::move(sending));
    QCOMPARE(int(notice.kind), int(PasswordRecovery::Notice::Kind::None));
}

void TestAccountForms::firstAdministrator()
{
    // Needs a start without a session key, although userPasswordForEdit set one before, so the key
    // must not carry over between tests.
    QVERIFY(!mayOpenFirstAdminDialog());
    globals().sessionKey = kSessionKey;
    QVERIFY(mayOpenFirstAdminDialog());
    QCOMPARE(firstAdminForm(), QJsonObject({{"username", ""}, {"password", ""}, {"email", ""}}));

    // A token from before the administrator exists. The refused save must keep it; the successful
    // one still sends it as access_token and removes it only afterwards.
    QCoro::waitFor(keepSessionToken("guest"));
    m_fake->setReply("admin.add", replyJson(-1, "用户名已存在"));
    const BackendReply failed = QCoro::waitFor(createFirstAdmin("chief", "pw", "c@x.cn"));
    QCOMPARE(failed.msg(), QStringLiteral("用户名已存在"));
    QCOMPARE(globals().settings->getString("access_token"), std::optional<QString>("guest"));

    m_fake->setReply("admin.add", okReply());
    QVERIFY(QCoro::waitFor(createFirstAdmin("chief", "pw", "c@x.cn")).ok());
    QCOMPARE(m_fake->lastRequest("admin.add").fieldLines(),
             QStringList({"method=admin.add", "username=chief", "password=pw", "email=c@x.cn",
                          "access_token=guest"}));
    QVERIFY(!globals().settings->containsKey("access_token"));
}

void TestAccountForms::logoutResetsState()
{
    globals().setAdminInfo({{"id", 3}, {"username", "boss"}});
    QCOMPARE(signOutQuestion(), QStringLiteral("是否退出当前账号 boss ?"));
    // Every value reset by signing out is first given a different one, the route included;
    // otherwise the checks below would pass even if logout() did nothing.
    globals().sessionKey = kSessionKey;
    globals().menuIndex = 2;
    globals().menuSubIndex = 4;
    QCoro::waitFor(keepSessionToken("tok"));
    replaceRoute("/setting/admin");

    QVERIFY(QCoro::waitFor(logout()));
    // Signed out, the administrator is an object with id 0 and no name, not an empty object.
    QCOMPARE(globals().adminInfo(), QJsonObject({{"id", 0}}));
    QVERIFY(globals().sessionKey.isEmpty());
    QCOMPARE(globals().menuIndex, 0);
    QCOMPARE(globals().menuSubIndex, 0);
    QCOMPARE(currentRouteName(), QStringLiteral("/"));
    // Removed from the file as well.
    QVERIFY(!m_env->openSettings()->containsKey("access_token"));
}

// Supplies main(), which creates the application and runs the slots. The moc include after it is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestAccountForms)
#include "tst_account_forms.moc"

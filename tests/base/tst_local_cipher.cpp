// Deciphering what the back-end enciphers. The vectors were made with OpenSSL's command line:
//   printf %s "$PLAIN" | openssl enc -aes-256-cbc -K $(printf %s "$KEY" | xxd -p -c 64)
//       -iv $(printf %s "${KEY:0:16}" | xxd -p -c 64) -base64 -A
// (-aes-128-cbc for the 16-character key; "-nopad" for the bad-padding block).
#include "base/app_globals.h"
#include "base/local_cipher.h"

#include <QTest>

namespace {
// Both keys here have 32 characters, so they mean AES-256.
const QString kBuiltin = QStringLiteral("4d1f9c0b7a3e58f26c0d91b4e7a2f35c");
const QString kSession = QStringLiteral("0123456789abcdef0123456789abcdef");
} // namespace

// The key reaches the code in two ways: decipherWithKey() takes it as an argument, while
// localCipher() and setSessionKey() rely on the keys held in globals(). That shared state is why
// init() has to put it back between tests.
class TestLocalCipher final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void deciphers_data();
    void deciphers();
    void sessionKey_data();
    void sessionKey();
    void sessionKeyDeciphersSecrets();
    void nonTextPassesThrough();
    void md5_data();
    void md5();
};

// Qt Test calls this before each test function and again before each data row, so a session key
// set by one row cannot leak into the next. The built-in key is set after the reset, so it is in
// place whatever the reset clears.
void TestLocalCipher::init()
{
    globals().resetForTesting();
    globals().setBuiltinKeyForTesting(kBuiltin);
}

// Success drops the first four deciphered characters; failure returns the input itself. The first
// row is 35 bytes of UTF-8 with its prefix, padded to 48, which gives 64 Base64 characters.
void TestLocalCipher::deciphers_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("output");

    // plain "xxxx{"code":0,"msg":"登录成功"}"
    QTest::newRow("reply with Chinese text") << "umpXjdn8qwEflZqD7TlzfOWf4igyXLQ1/MPPThKdCrcZ9jo9YFOuCit1zEqrY1up"
                                             << kBuiltin << QStringLiteral(R"({"code":0,"msg":"登录成功"})");
    QTest::newRow("short plain text") << "X0xuY/1EPB5eVu28v7WFdw==" << kBuiltin << "pl";
    // An empty result is a success here and must not be taken for a failure, which would give the
    // input back.
    QTest::newRow("exactly four characters gives empty") << "d6ArhqFMCFTJFVABRyrsmw==" << kBuiltin << "";
    // Four dropped characters and these twelve fill one block exactly, so the padding takes a
    // whole block more: 32 bytes.
    QTest::newRow("16-character key") << "5BZT3jmz1heExulEG8JQ9K3iUYkVvvS+VUjTWZQdgxQ=" << "fedcba9876543210"
                                      << "short key ok";

    const QString noPad = QStringLiteral("k01XZ44j7ZhCpBpnpv39hg==");
    const QString three = QStringLiteral("5hVZ5fyb84XI4q0eaeZSag==");
    QTest::newRow("fewer than four characters: unchanged") << three << kBuiltin << three;
    QTest::newRow("bad padding: unchanged") << noPad << kBuiltin << noPad;
    QTest::newRow("wrong key: unchanged") << three << kSession << three;
    // The hyphen and the exclamation mark are outside the standard Base64 alphabet, so a plain
    // password comes back as it was.
    QTest::newRow("not Base64: unchanged") << "plain-password!" << kBuiltin << "plain-password!";
    // Valid Base64, but it decodes to the three bytes "ABC", and CBC needs a multiple of 16.
    QTest::newRow("length not a block: unchanged") << "QUJD" << kBuiltin << "QUJD";
    QTest::newRow("non-ASCII input: unchanged") << "密码" << kBuiltin << "密码";
    QTest::newRow("short key: unchanged") << three << "0123456789" << three;
    // Only 16 and 32 characters are accepted lengths in these rows; a key between them is neither
    // cut nor filled up.
    QTest::newRow("20-character key: unchanged") << three << "0123456789abcdef0123" << three;
    QTest::newRow("empty text") << "" << kBuiltin << "";
}

void TestLocalCipher::deciphers()
{
    QFETCH(QString, input);
    QFETCH(QString, key);
    QFETCH(QString, output);
    QCOMPARE(decipherWithKey(input, key), output);
}

// Deciphering drops "r4nd", so the text that is split starts with an underscore. The empty part
// before it counts as the first of the six, which makes the key the second.
void TestLocalCipher::sessionKey_data()
{
    QTest::addColumn<QString>("uniKey");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("sessionKey");
    // "r4nd" + "_0123456789abcdef0123456789abcdef_x_y_z_w": six parts, the second the key.
    QTest::newRow("six parts") << "Imoi7T8yRqDJULis6qHlCeQOlrPMW+IAnRf9PRzZ7Ey5m8LkWAPiEdWagDZoIquq" << true << kSession;
    QTest::newRow("five parts") << "kphuc/h0B3FuS1AkJHLDbA==" << false << "previous";
    QTest::newRow("seven parts") << "lR/j5AT7qH9HV+OXVXeBRw5OQlziESATNCgW+dzERuQ=" << false << "previous";
    // Text that cannot be deciphered passes through unchanged and is then split like any other, so
    // "b" is accepted although it is too short to be an AES key.
    QTest::newRow("not enciphered") << "a_b_c_d_e_f" << true << "b";
    QTest::newRow("garbage") << "%%%" << false << "previous";
}

void TestLocalCipher::sessionKey()
{
    QFETCH(QString, uniKey);
    QFETCH(bool, accepted);
    QFETCH(QString, sessionKey);
    // A known old value shows that a refused text leaves the current key alone instead of clearing
    // it.
    globals().sessionKey = QStringLiteral("previous");
    QCOMPARE(setSessionKey(uniKey), accepted);
    QCOMPARE(globals().sessionKey, sessionKey);
}

void TestLocalCipher::sessionKeyDeciphersSecrets()
{
    // "zzzzs3cret-pässword" under the session key.
    const QString sealed = QStringLiteral("exDyjM5tpfsCewX5r1qtSCP6FTPw6QX1sQAdV7c5hvo=");
    QCOMPARE(localCipher(sealed, true), sealed); // before sign-in: unchanged
    globals().sessionKey = kSession;
    QCOMPARE(localCipher(sealed, true), QStringLiteral("s3cret-pässword"));
    QCOMPARE(localCipher(sealed), sealed); // the built-in key does not open it
}

// The QJsonValue overload changes only texts: a number and a null come back equal, and the text is
// the "short plain text" vector, opened with the built-in key.
void TestLocalCipher::nonTextPassesThrough()
{
    QCOMPARE(localCipher(QJsonValue(12)), QJsonValue(12));
    QCOMPARE(localCipher(QJsonValue()), QJsonValue());
    QCOMPARE(localCipher(QJsonValue(QStringLiteral("X0xuY/1EPB5eVu28v7WFdw=="))), QJsonValue(QStringLiteral("pl")));
}

void TestLocalCipher::md5_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("digest");
    QTest::newRow("empty") << "" << "d41d8cd98f00b204e9800998ecf8427e";
    // The digest is taken over the six UTF-8 bytes of the two characters, not over their UTF-16
    // form, and is written in lower-case hex.
    QTest::newRow("UTF-8 bytes") << "建站" << "adfc37610c59d9bd09bffc3e9759f170";
}

void TestLocalCipher::md5()
{
    QFETCH(QString, text);
    QFETCH(QString, digest);
    QCOMPARE(md5Hex(text), digest);
}

QTEST_GUILESS_MAIN(TestLocalCipher)
#include "tst_local_cipher.moc"

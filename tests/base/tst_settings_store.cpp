// The settings file: values survive a reopen, writes can be awaited, the token is kept
// protected, and a damaged file never stops the client.
#include "base/settings_store.h"
#include "support/key_file_cases.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

// Apart from defaultFolder(), each test works in temporary folders of its own. Setters change
// memory at once and queue the write, so a test reaches the file either by waiting on result() or
// by closing the store at the end of a block. A second store on the same folder then shows what
// was really saved.
class TestSettingsStore final : public QObject
{
    Q_OBJECT

private slots:
    void valuesSurviveReopen();
    void awaitedWriteIsOnDisk();
    void wrongTypeReadsAsAbsent();
    void clearCacheKeepsToken_data();
    void clearCacheKeepsToken();
    void tokenIsNotStoredInClear();
    void unreadableFileIsSetAside_data();
    void unreadableFileIsSetAside();
    void wrongTypesKeepTheRest_data();
    void wrongTypesKeepTheRest();
    void largeFile_data();
    void largeFile();
    void folderInPlaceOfTheFile();
    void protectedSecretsRoundTrip();
    void protectionFailureKeepsTheOldValue();
    void keyFileIsNeverReplaced_data();
    void keyFileIsNeverReplaced();
    void failedCacheClearKeepsEverything();
    void defaultFolder();
};

void TestSettingsStore::valuesSurviveReopen()
{
    QTemporaryDir dir;
    {
        SettingsStore store(dir.path());
        store.setString(QStringLiteral("agree"), QStringLiteral("25.10.23"));
        store.setInt(QStringLiteral("web_install_ssl"), -3);
        store.setBool(QStringLiteral("toast_install_web_button"), false);
        store.setString(QStringLiteral("bt_account"), QStringLiteral(R"({"username":"中文"})"));
        store.setString(QStringLiteral("gone"), QStringLiteral("x"));
        // Set and removed while writes may still be queued: the later change has to win in the
        // file as well.
        store.remove(QStringLiteral("gone"));
    } // the destructor waits for the queued writes
    SettingsStore store(dir.path());
    QCOMPARE(store.getString(QStringLiteral("agree")), QStringLiteral("25.10.23"));
    QCOMPARE(store.getInt(QStringLiteral("web_install_ssl")), -3);
    // An optional without a value is not equal to false, so this also proves that the key was
    // stored and not merely missing.
    QCOMPARE(store.getBool(QStringLiteral("toast_install_web_button")), false);
    QCOMPARE(store.getString(QStringLiteral("bt_account")), QStringLiteral(R"({"username":"中文"})"));
    QVERIFY(!store.containsKey(QStringLiteral("gone")));
    QVERIFY(!store.getString(QStringLiteral("never")).has_value());
}

void TestSettingsStore::awaitedWriteIsOnDisk()
{
    QTemporaryDir dir;
    SettingsStore store(dir.path());
    // The value is in memory at once; the file holds it once the write completes.
    auto write = store.setString(QStringLiteral("ai_web_script"), QStringLiteral("s1"));
    QCOMPARE(store.getString(QStringLiteral("ai_web_script")), QStringLiteral("s1"));
    // result() blocks until the write has finished and tells whether it succeeded.
    QVERIFY(write.result());
    // The file is read directly, since asking the store would only show the value in memory again.
    QFile file(store.filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("ai_web_script")).toString(),
             QStringLiteral("s1"));
    // The mask keeps the read bits of the group and of others; both have to be clear, as the file
    // holds the user's settings.
    QCOMPARE(file.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
}

// Getters do not convert: the text "5" is not parsed as a number, and true is not read as 1 or as
// text.
void TestSettingsStore::wrongTypeReadsAsAbsent()
{
    QTemporaryDir dir;
    SettingsStore store(dir.path());
    store.setInt(QStringLiteral("n"), 5);
    store.setString(QStringLiteral("s"), QStringLiteral("5"));
    store.setBool(QStringLiteral("b"), true);
    QVERIFY(!store.getString(QStringLiteral("n")).has_value());
    QVERIFY(!store.getBool(QStringLiteral("n")).has_value());
    QVERIFY(!store.getInt(QStringLiteral("s")).has_value());
    QVERIFY(!store.getInt(QStringLiteral("b")).has_value());
    QVERIFY(!store.getString(QStringLiteral("b")).has_value());
}

void TestSettingsStore::clearCacheKeepsToken_data()
{
    QTest::addColumn<bool>("hasToken");
    QTest::newRow("with a token") << true;
    QTest::newRow("without a token") << false;
}

// Checked twice, in memory right after the clearing and again from the file through a new store,
// since either could be right without the other.
void TestSettingsStore::clearCacheKeepsToken()
{
    QFETCH(bool, hasToken);
    QTemporaryDir dir;
    {
        SettingsStore store(dir.path());
        if (hasToken)
            store.setString(QStringLiteral("access_token"), QStringLiteral("t-42"));
        store.setString(QStringLiteral("agree"), QStringLiteral("25.10.23"));
        store.setInt(QStringLiteral("web_install_ssl"), -1);
        // clearCache() is a coroutine; waitFor() runs it to its end here, so the checks below see
        // the finished state.
        QVERIFY(QCoro::waitFor(clearCache(store)));
        // Without a token the expected value is an empty text that is present: an optional without
        // a value would not equal QString(). The key therefore exists after clearing in both rows.
        QCOMPARE(store.getString(QStringLiteral("access_token")), hasToken ? QStringLiteral("t-42") : QString());
    }
    SettingsStore reopened(dir.path());
    QCOMPARE(reopened.getString(QStringLiteral("access_token")), hasToken ? QStringLiteral("t-42") : QString());
    QVERIFY(!reopened.containsKey(QStringLiteral("agree")));
    QVERIFY(!reopened.containsKey(QStringLiteral("web_install_ssl")));
}

void TestSettingsStore::tokenIsNotStoredInClear()
{
    QTemporaryDir dir;
    const QString token = QStringLiteral("secret-token-value");
    QString path;
    {
        SettingsStore store(dir.path());
        // Waiting here also proves that the write succeeded, so the search through the raw file
        // below is not passed by an empty or missing file.
        QVERIFY(store.setString(QStringLiteral("access_token"), token).result());
        path = store.filePath();
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray raw = file.readAll();
    QVERIFY(!raw.contains(token.toUtf8()));
    // Only the value is protected; the key's name stays readable in the JSON.
    QVERIFY(raw.contains("access_token"));
    // Each check opens a temporary store, so the token comes from the file and the key file and
    // not from an earlier store's memory.
    QCOMPARE(SettingsStore(dir.path()).getString(QStringLiteral("access_token")), token);

    // Without its key file the protected token cannot be read: it is absent, not garbage.
    QVERIFY(QFile::remove(QDir(dir.path()).filePath(QStringLiteral("secret.key"))));
    QVERIFY(!SettingsStore(dir.path()).getString(QStringLiteral("access_token")).has_value());
}

void TestSettingsStore::unreadableFileIsSetAside_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not JSON") << QByteArray("{\"agree\": ");
    // Valid JSON is not enough: the top level has to be an object.
    QTest::newRow("a JSON list") << QByteArray("[1,2,3]");
    // The length is given because the content starts with a zero byte, at which a plain C string
    // would end and leave the array empty.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe", 3);
}

// Losing the settings must not lose the evidence: the damaged file is renamed with its bytes
// intact, and a fresh settings.json takes its place.
void TestSettingsStore::unreadableFileIsSetAside()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("settings.json"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    {
        SettingsStore store(dir.path());
        QVERIFY(!store.containsKey(QStringLiteral("agree")));
        QVERIFY(store.setString(QStringLiteral("agree"), QStringLiteral("x")).result());
    }
    const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("settings.json.unreadable-*")});
    // Exactly one copy: opening the store and then writing must not set the file aside twice.
    QCOMPARE(aside.size(), 1);
    QFile kept(QDir(dir.path()).filePath(aside.first()));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), content);
    QCOMPARE(SettingsStore(dir.path()).getString(QStringLiteral("agree")), QStringLiteral("x"));
}

void TestSettingsStore::wrongTypesKeepTheRest_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::newRow("token as a number") << "access_token" << QJsonValue(5);
    QTest::newRow("token as a map") << "access_token" << QJsonValue(QJsonObject{{"a", 1}});
    QTest::newRow("token as null") << "access_token" << QJsonValue(QJsonValue::Null);
    // A text, but not in protected form. It is refused too, so a token written into the file by
    // hand is not used.
    QTest::newRow("token not protected") << "access_token" << QJsonValue("plain-token");
    QTest::newRow("text as a list") << "agree" << QJsonValue(QJsonArray{1, 2});
    QTest::newRow("number as a text") << "web_install_ssl" << QJsonValue("-1");
    QTest::newRow("number as a boolean") << "web_install_ssl" << QJsonValue(true);
    QTest::newRow("boolean as a number") << "show_tips" << QJsonValue(1);
}

// A key of the wrong type reads as absent with every getter, the other keys stay, the file is
// kept where it is (it is readable), and writing the key repairs it.
void TestSettingsStore::wrongTypesKeepTheRest()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("settings.json"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Written without the store, because setString() would protect the token and so could not
        // produce these rows.
        file.write(QJsonDocument(QJsonObject{{key, value}, {"kept", "yes"}}).toJson());
    }
    {
        SettingsStore store(dir.path());
        QCOMPARE(store.getString(QStringLiteral("kept")), QStringLiteral("yes"));
        // A token is only ever read in its protected form.
        const bool readableText = key != QLatin1String("access_token") && value.isString();
        QCOMPARE(store.getString(key).has_value(), readableText);
        // The getter that fits the stored type is left out: for the number 5 getInt() may well
        // give a value, and nothing is claimed about it.
        if (!value.isDouble())
            QVERIFY(!store.getInt(key).has_value());
        if (!value.isBool())
            QVERIFY(!store.getBool(key).has_value());
        // A text replaces whatever type was there. For the token this goes through protection
        // again, so the reopened store can read it.
        QVERIFY(store.setString(key, QStringLiteral("fixed")).result());
    }
    QVERIFY(QDir(dir.path()).entryList({QStringLiteral("settings.json.unreadable-*")}).isEmpty());
    SettingsStore reopened(dir.path());
    QCOMPARE(reopened.getString(key), QStringLiteral("fixed"));
    QCOMPARE(reopened.getString(QStringLiteral("kept")), QStringLiteral("yes"));
}

void TestSettingsStore::largeFile_data()
{
    QTest::addColumn<bool>("json");
    QTest::newRow("10 MB of JSON") << true;
    QTest::newRow("10 MB of noise") << false;
}

// A 10 MB file opens: readable keys are kept (and survive a write), noise is set aside.
void TestSettingsStore::largeFile()
{
    QFETCH(bool, json);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("settings.json"));
    // 10,485,760 bytes. Inside a JSON text they are one large unused value; alone they are not
    // JSON at all.
    const QByteArray filler(10 * 1024 * 1024, 'x');
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (json)
            file.write("{\"agree\":\"25.10.23\",\"junk\":\"" + filler + "\"}");
        else
            file.write(filler);
    }
    {
        SettingsStore store(dir.path());
        // The flag doubles as the expected result: "agree" is found when the file was JSON and
        // absent when it was noise.
        QCOMPARE(store.getString(QStringLiteral("agree")).has_value(), json);
        // This write saves the settings anew, so the checks after reopening show that "agree" was
        // carried over from the large file.
        QVERIFY(store.setInt(QStringLiteral("web_install_ssl"), 1).result());
    }
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("settings.json.unreadable-*")}).size(), json ? 0 : 1);
    SettingsStore reopened(dir.path());
    QCOMPARE(reopened.getInt(QStringLiteral("web_install_ssl")), 1);
    QCOMPARE(reopened.getString(QStringLiteral("agree")).has_value(), json);
}

// Where the file cannot be opened at all (a folder of its name), the store starts empty, moves
// it aside and writes a new file.
void TestSettingsStore::folderInPlaceOfTheFile()
{
    QTemporaryDir dir;
    // A folder cannot be opened as a file, whatever the user's rights, so this failure comes about
    // on every platform.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("settings.json")));
    {
        SettingsStore store(dir.path());
        QVERIFY(!store.containsKey(QStringLiteral("agree")));
        QVERIFY(store.setString(QStringLiteral("agree"), QStringLiteral("x")).result());
    }
    // The filter lists folders only, which proves that the obstacle itself was moved aside and not
    // deleted.
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("settings.json.unreadable-*")}, QDir::Dirs).size(), 1);
    QCOMPARE(SettingsStore(dir.path()).getString(QStringLiteral("agree")), QStringLiteral("x"));
}

void TestSettingsStore::protectedSecretsRoundTrip()
{
    QTemporaryDir dir;
    SettingsStore store(dir.path());
    // A failed protection becomes an empty text here, which the next check then rejects.
    const QString sealed = store.protect(QStringLiteral("pa55-中文")).value_or(QString());
    QVERIFY(SecretBox::isProtected(sealed));
    QCOMPARE(store.unprotect(sealed), QStringLiteral("pa55-中文"));
    QVERIFY(store.protect(QStringLiteral("pa55-中文")) != sealed); // a fresh nonce every time
    // Text without the protection mark is returned as it is, so values saved in plain form still
    // read.
    QCOMPARE(store.unprotect(QStringLiteral("plain")), QStringLiteral("plain"));
    // Marked as protected but with only three bytes behind the mark: the result is empty, never
    // the sealed text itself.
    QCOMPARE(store.unprotect(QStringLiteral("enc1:AAAA")), QString());
    // An empty text stays empty instead of being sealed. It is still a value, unlike the missing
    // one that reports a failure.
    QCOMPARE(store.protect(QString()), QString());
}

// A folder whose key file cannot be read or made (a folder of its name): nothing can be protected.
void TestSettingsStore::protectionFailureKeepsTheOldValue()
{
    // A working folder is needed first, to produce a settings file with a properly protected
    // token. That file is then copied beside a key that cannot be used.
    QTemporaryDir good;
    QByteArray stored;
    {
        SettingsStore store(good.path());
        QVERIFY(store.setString(QStringLiteral("access_token"), QStringLiteral("t-1")).result());
        QFile file(store.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        stored = file.readAll();
    }
    QTemporaryDir broken;
    QVERIFY(QDir(broken.path()).mkdir(QStringLiteral("secret.key")));
    QVERIFY(QFile::copy(QDir(good.path()).filePath(QStringLiteral("settings.json")),
                        QDir(broken.path()).filePath(QStringLiteral("settings.json"))));
    SettingsStore store(broken.path());
    // Failure is an optional without a value, so a caller can tell it from an empty secret and
    // does not save the plain text by mistake.
    QVERIFY(!store.protect(QStringLiteral("pw")).has_value());
    // Refused at once: no empty text takes the token's place, in memory or in the file.
    QVERIFY(!store.setString(QStringLiteral("access_token"), QStringLiteral("t-2")).result());
    // The stored token cannot be opened without its key either, so it reads as absent although its
    // sealed form is still in the file.
    QVERIFY(!store.getString(QStringLiteral("access_token")).has_value());
    // Any write still queued has to be done before the file is compared; otherwise a late one
    // could damage it after the check.
    store.flush();
    QFile file(store.filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), stored);
    // Other keys are kept as ever.
    QVERIFY(store.setString(QStringLiteral("agree"), QStringLiteral("25.10.23")).result());
    QCOMPARE(SettingsStore(broken.path()).getString(QStringLiteral("agree")), QStringLiteral("25.10.23"));
}

// The rows are shared through KeyFileCases and fill the "folder" column fetched below.
void TestSettingsStore::keyFileIsNeverReplaced_data()
{
    KeyFileCases::addRows();
}

// A key file that is there but cannot be used now is never replaced by a fresh key.
void TestSettingsStore::keyFileIsNeverReplaced()
{
    QFETCH(bool, folder);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("secret.key"));
    // The key path is made unusable before the SecretBox exists, so the box meets the bad key file
    // from the start.
    KeyFileCases::spoil(path, folder);
    // SecretBox is tested directly here, without a settings file in between.
    const SecretBox box(dir.path());
    // Gives a value only for text that is really sealed. A failure and an unsealed result both
    // count as none, so plain text cannot pass for success.
    const auto seal = [&box]() -> std::optional<QString> {
        const std::optional<QString> sealed = box.protect(QStringLiteral("pw"));
        return sealed && SecretBox::isProtected(*sealed) ? sealed : std::nullopt;
    };
    const QString folderPath = dir.path();
    // The opening side makes a new SecretBox for each call, so it has to use the key on disk. A
    // key that lived only in the first box's memory would fail to open the text.
    KeyFileCases::check(path, folder, seal, [folderPath](const QString &sealed) {
        return SecretBox(folderPath).unprotect(sealed);
    });
}

// The clearing write fails (a folder has taken the file's place): the token and every other
// value stay in memory, and reach the file with the next write that can be made.
void TestSettingsStore::failedCacheClearKeepsEverything()
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("settings.json"));
    {
        SettingsStore store(dir.path());
        QVERIFY(store.setString(QStringLiteral("access_token"), QStringLiteral("t-42")).result());
        QVERIFY(store.setString(QStringLiteral("agree"), QStringLiteral("25.10.23")).result());
        // The folder appears after the store was opened, unlike in folderInPlaceOfTheFile(), so it
        // is the write that fails and not the loading.
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("settings.json")));
        // The failure has to be reported, and the two checks after it show that memory was not
        // cleared ahead of the file.
        QVERIFY(!QCoro::waitFor(clearCache(store)));
        QCOMPARE(store.getString(QStringLiteral("access_token")), QStringLiteral("t-42"));
        QCOMPARE(store.getString(QStringLiteral("agree")), QStringLiteral("25.10.23"));
        // rmdir() removes only an empty folder that is still there, so this also shows that the
        // failed write left the obstacle alone.
        QVERIFY(QDir(dir.path()).rmdir(QStringLiteral("settings.json")));
        // One number is set, yet the reopened store finds the token and "agree" too: a write saves
        // all values in memory, not just the changed key.
        QVERIFY(store.setInt(QStringLiteral("web_install_ssl"), 1).result());
    }
    SettingsStore reopened(dir.path());
    QCOMPARE(reopened.getString(QStringLiteral("access_token")), QStringLiteral("t-42"));
    QCOMPARE(reopened.getString(QStringLiteral("agree")), QStringLiteral("25.10.23"));
}

// Without an override the settings live in the per-user data folder: the roaming one on
// Windows, the XDG data folder (~/.local/share) elsewhere.
void TestSettingsStore::defaultFolder()
{
    // An unset variable gives a null array and an empty one does not, so the restoring below can
    // tell the two apart.
    const QByteArray saved = qgetenv("BRIVELLO_SETTINGS_DIR");
    qunsetenv("BRIVELLO_SETTINGS_DIR");
    const QString folder = SettingsStore::defaultFolder();
    // Restored before the comparisons, because a failing QCOMPARE returns from the function at
    // once and would leave the variable unset for the rest of the run.
    if (!saved.isNull())
        qputenv("BRIVELLO_SETTINGS_DIR", saved);
#ifdef Q_OS_WIN
    // APPDATA uses backslashes while Qt paths use forward slashes, so it is converted before
    // comparing. path() is the parent, as the settings have a folder of their own inside it.
    QCOMPARE(QFileInfo(folder).path(), QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA")));
#else
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
    // cleanPath() drops a trailing slash from the variable, which would otherwise make equal
    // folders compare as different.
    QCOMPARE(QFileInfo(folder).path(), QDir::cleanPath(dataHome));
#endif
    // Only the parent is fixed above; the folder's own name may be anything but empty, or the
    // files would land in the shared data folder.
    QVERIFY(!QFileInfo(folder).fileName().isEmpty());
}

// No windows are needed, so the tests run with a QCoreApplication and work without a display.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settings_store.moc"

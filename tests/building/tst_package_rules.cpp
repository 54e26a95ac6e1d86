// The rules of site packages apart from any screen: what a drop may import, the export form's
// checks and default version, the preview's size, and the package-group count.
#include "building/package_group_choice.h"
#include "building/package_rules.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace SitePackages;

// Calls the rule functions directly, without a window or a back-end. Most tests are table driven:
// Qt Test runs the slot ending in _data first and then calls its partner once for each row. The
// refusing functions give back a message to show the user, so the tests compare the wording as
// well as the verdict.
class TestPackageRules final : public QObject
{
    Q_OBJECT

private slots:
    void droppedFiles_data();
    void droppedFiles();
    void versions_data();
    void versions();
    void developerSites_data();
    void developerSites();
    void previewSizes_data();
    void previewSizes();
    void defaultVersion();
    void groupCount();
};

// An empty refusal means the drop is accepted. The rows fix that the file name must contain
// .vsx.gz, though not necessarily at its end, and that a matching parent folder does not count. A
// name with a trailing slash becomes a folder on disk.
void TestPackageRules::droppedFiles_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("archive") << QStringList{"site.vsx.gz"} << "";
    QTest::newRow("contains the ending") << QStringList{"x.vsx.gz.1"} << "";
    QTest::newRow("Chinese name") << QStringList{"企业站.vsx.gz"} << "";
    QTest::newRow("zip") << QStringList{"site.zip"} << "站包格式错误";
    QTest::newRow("ending only in the folder") << QStringList{"in.vsx.gz/site.zip"} << "站包格式错误";
    QTest::newRow("folder") << QStringList{"dir.vsx.gz/"} << "站包格式错误";
    QTest::newRow("two") << QStringList{"a.vsx.gz", "b.vsx.gz"} << "每次最多只能导入一个站包";
    QTest::newRow("none") << QStringList{} << "站包格式错误";
}

// Creates what each row names inside a temporary folder, because a file and a folder of the same
// name can only be told apart on disk.
void TestPackageRules::droppedFiles()
{
    QFETCH(QStringList, names);
    QFETCH(QString, refusal);
    QTemporaryDir folder;
    QList<QUrl> urls;
    for (const QString &name : names) {
        const QString path = folder.filePath(name);
        if (name.endsWith(u'/')) {
            QDir().mkpath(path);
        } else {
            // The parent folder has to exist before the file can be opened, as in the row
            // in.vsx.gz/site.zip.
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            // The file stays empty, so the check cannot depend on the content of the archive.
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        urls.append(QUrl::fromLocalFile(path));
    }
    const DropCheck check = checkDroppedPackage(urls);
    QCOMPARE(check.refusal, refusal);
    // An accepted drop gives its path with the platform's separators, while a refused one gives no
    // path at all.
    if (refusal.isEmpty())
        QCOMPARE(check.path, QDir::toNativeSeparators(folder.filePath(names.first())));
    else
        QVERIFY(check.path.isEmpty());
}

// A version needs at least two parts joined by dots, with digits in each part. Empty text passes
// too, since the version may be left out.
void TestPackageRules::versions_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("three parts") << "1.0.0" << true;
    QTest::newRow("two parts") << "2.5" << true;
    QTest::newRow("the default form") << "25.10.03.1405" << true;
    QTest::newRow("empty is sent empty") << "" << true;
    QTest::newRow("no dot") << "1" << false;
    QTest::newRow("empty part") << "1..0" << false;
    QTest::newRow("trailing dot") << "1." << false;
    QTest::newRow("letter") << "1.a" << false;
}

void TestPackageRules::versions()
{
    QFETCH(QString, version);
    QFETCH(bool, accepted);
    const auto refusal = versionRefusal(version);
    // The function returns a message only when it refuses, so an empty optional means accepted.
    QCOMPARE(!refusal.has_value(), accepted);
    if (refusal)
        QCOMPARE(*refusal, QStringLiteral("版本号格式不正确"));
}

void TestPackageRules::developerSites_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("empty") << "" << true;
    QTest::newRow("exactly 8 with http://") << "http://a" << true;
    QTest::newRow("https") << "https://dev.example.com" << true;
    QTest::newRow("http:// alone is 7") << "http://" << false;
    QTest::newRow("other scheme") << "ftp://dev.example.com" << false;
    QTest::newRow("no scheme") << "dev.example.com" << false;
}

void TestPackageRules::developerSites()
{
    QFETCH(QString, site);
    QFETCH(bool, accepted);
    const auto refusal = developerSiteRefusal(site);
    QCOMPARE(!refusal.has_value(), accepted);
    if (refusal)
        QCOMPARE(*refusal, QStringLiteral("请输入正确的网站地址"));
}

// Both the shape and the width count. 1024 x 768 and 396 x 297 are exactly 4:3 and fail on width
// alone, while 401 x 301 has a fitting width but 401 * 3 = 1203 is not 301 * 4 = 1204.
void TestPackageRules::previewSizes_data()
{
    QTest::addColumn<qint64>("width");
    QTest::addColumn<qint64>("height");
    QTest::addColumn<bool>("accepted");
    // The casts are needed because Qt Test wants the type of each value to match its column
    // exactly, and a plain int is not a qint64.
    QTest::newRow("400 x 300") << qint64(400) << qint64(300) << true;
    QTest::newRow("800 x 600") << qint64(800) << qint64(600) << true;
    QTest::newRow("600 x 450") << qint64(600) << qint64(450) << true;
    QTest::newRow("1024 x 768 is too wide") << qint64(1024) << qint64(768) << false;
    QTest::newRow("396 x 297 is too narrow") << qint64(396) << qint64(297) << false;
    QTest::newRow("400 x 400") << qint64(400) << qint64(400) << false;
    QTest::newRow("height 0 never divides") << qint64(400) << qint64(0) << false;
    QTest::newRow("401 x 301 is not 4:3") << qint64(401) << qint64(301) << false;
}

void TestPackageRules::previewSizes()
{
    QFETCH(qint64, width);
    QFETCH(qint64, height);
    QFETCH(bool, accepted);
    QCOMPARE(isPreviewSizeAccepted(width, height), accepted);
}

// The form is two-digit year, month, day, then hour and minute together, each padded with zeros: 3
// October 2025 at 14:05 gives 25.10.03.1405, and midnight ends in 0000.
void TestPackageRules::defaultVersion()
{
    QCOMPARE(defaultPackageVersion(QDateTime(QDate(2025, 10, 3), QTime(14, 5))), QStringLiteral("25.10.03.1405"));
    QCOMPARE(defaultPackageVersion(QDateTime(QDate(2031, 1, 9), QTime(0, 0))), QStringLiteral("31.01.09.0000"));
    // The default for the current moment must pass the form's own check, or an untouched form
    // would be refused.
    QVERIFY(!versionRefusal(defaultPackageVersion()));
}

// Runs one choice through ticks, an edit and a delete. Groups and the local package count are
// passed in with each call.
void TestPackageRules::groupCount()
{
    QJsonArray groups{QJsonObject{{"id", 4}, {"name", "三个"}, {"total", 3}},
                      QJsonObject{{"id", 9}, {"name", "四个"}, {"total", 4}},
                      QJsonObject{{"id", 12}, {"name", "无总数"}, {"md5s", QJsonArray{"a", "b"}}}};
    PackageGroupChoice choice;

    // All local packages, then a group in its place.
    choice.chooseAll(true, groups, 7);
    QCOMPARE(choice.count(), 7);
    QCOMPARE(choice.idArray(), (QJsonArray{0}));
    choice.chooseGroup(4, true, groups, 7);
    QCOMPARE(choice.count(), 3);
    QCOMPARE(choice.idArray(), (QJsonArray{4}));
    QVERIFY(!choice.isAllChosen());
    // Unticking the last group leaves nothing chosen and does not bring back the all-packages
    // choice it replaced.
    choice.chooseGroup(4, false, groups, 7);
    QCOMPARE(choice.count(), 0);
    QVERIFY(choice.ids().isEmpty());

    // Two groups in the order ticked; a group without a total counts its md5s.
    choice.chooseGroup(9, true, groups, 7);
    choice.chooseGroup(4, true, groups, 7);
    QCOMPARE(choice.count(), 7);
    QCOMPARE(choice.idArray(), (QJsonArray{9, 4}));
    // Group 12 has no total, so its two md5s are counted: 4 + 3 + 2 = 9.
    choice.chooseGroup(12, true, groups, 7);
    QCOMPARE(choice.count(), 9);

    // An edit changes a total, a delete takes the group out of the choice.
    groups.replace(1, QJsonObject{{"id", 9}, {"name", "五个"}, {"total", 5}});
    groups.removeAt(0);
    // The new list takes effect through refresh(): group 4 is dropped from the ids and the count
    // becomes 5 + 2 = 7, with the order of ticking kept.
    choice.refresh(groups, 7);
    QCOMPARE(choice.idArray(), (QJsonArray{9, 12}));
    QCOMPARE(choice.count(), 7);

    // The all-packages choice follows the local packages.
    choice.chooseAll(true, groups, 7);
    choice.refresh(groups, 6);
    QCOMPARE(choice.count(), 6);
    choice.chooseAll(false, groups, 6);
    QCOMPARE(choice.count(), 0);
}

QTEST_MAIN(TestPackageRules)
#include "tst_package_rules.moc"

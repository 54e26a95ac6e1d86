// The package export dialog opened through its launcher: the dropped preview picture (its
// size, one file only), the form's checks, the remembered developer fields, the export and its
// result, and the link to the generated packages.
#include "building_fixture.h"

#include "base/settings_store.h"
#include "building/ui/export_package_dialog.h"
#include "building/ui/preview_drop_area.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPushButton>

using namespace ScreenTest;
using namespace BuildingTest;

namespace {
// With a side of 0 QImage is null and can't be saved, so the result is an empty string: the
// "height 0" row gets a reply without picture data.
QString pngBase64(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0x53, 0x6d, 0xfe));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

// The stated size and the picture differ on purpose: 400 x 300 comes with 100 x 75 pixels, which
// keeps the data small. 1024 x 768 comes with 256 x 192, so its refusal can rest only on the
// stated width.
QJsonObject pictureReply(int width, int height)
{
    return {{"width", width}, {"height", height}, {"base64", pngBase64(width / 4, height / 4)}};
}
} // namespace

class TestExportPackageDialog final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void previewPicture_data();
    void previewPicture();
    void checksAndRememberedDeveloper();
    void exportSendsTheFormAndAnswersTrue();
    void showGeneratedPackages();

private:
    // The shell, the installed dialog table and the outcome of the latest dialog. The members are
    // built before the constructor's body, so the table is installed with the shell already in
    // place.
    struct Export
    {
        Export() { installDialogTable(); }
        // Replaces the previous outcome, so a test that opens a second dialog has to check the
        // first result beforehand. Null when the dialog doesn't appear in time.
        ExportPackageDialog *open(qint64 websiteId = 42)
        {
            result = start(DialogLauncher::openExportPackageDialog(websiteId));
            return waitForDialog<ExportPackageDialog>();
        }
        ShellFixture shell;
        // Null until open() is called. While the dialog is open done is false; afterwards a
        // missing value means closed without export, and true means exported.
        std::shared_ptr<Outcome<std::optional<bool>>> result;
    };
};

// Values other than 0, so that the last test can see the menu go back to its first entry.
void TestExportPackageDialog::init()
{
    globals().menuIndex = 1;
    globals().menuSubIndex = 2;
}

// An empty refusal marks a picture that is accepted. The width limit and the ratio get rows of
// their own: 1024 x 768 is 4:3 (1024 * 3 = 768 * 4 = 3072) and fails by width alone, while 400 x
// 400 is narrow enough but fails the ratio (1200 against 1600).
void TestExportPackageDialog::previewPicture_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("400 x 300") << 1 << 400 << 300 << QString();
    QTest::newRow("800 x 600") << 1 << 800 << 600 << QString();
    QTest::newRow("1024 x 768: wider than 800") << 1 << 1024 << 768 << "仅支持尺寸为 400*300的图片";
    QTest::newRow("400 x 400: not 4:3") << 1 << 400 << 400 << "仅支持尺寸为 400*300的图片";
    // A ratio taken by dividing by the height would have no value here; the picture must be
    // refused like the others.
    QTest::newRow("height 0") << 1 << 400 << 0 << "仅支持尺寸为 400*300的图片";
    // Both pictures would pass by their size, so the number of files is the sole reason to refuse.
    QTest::newRow("two pictures") << 2 << 400 << 300 << "请拖拽单张图片到此处";
}

void TestExportPackageDialog::previewPicture()
{
    QFETCH(int, files);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, refusal);

    Export fixture;
    QVERIFY(fixture.shell.ready());
    // Set before the drop, which is what makes the dialog ask for the picture.
    fixture.shell.fake().setReply("image.base64.get", pictureReply(width, height));
    ExportPackageDialog *dialog = fixture.open();
    QVERIFY(dialog);
    QList<QUrl> urls;
    // The test creates no such file: the picture's size and data come from the fake reply, and the
    // path is merely passed on.
    for (int i = 0; i < files; ++i)
        urls.append(QUrl::fromLocalFile(QStringLiteral("/tmp/预览%1.png").arg(i)));
    auto *area = dialog->findChild<PreviewDropArea *>("previewDropArea");
    // Runs for the 400 x 300 row alone; the empty area looks the same in the other rows.
    if (refusal.isEmpty() && width == 400) {
        // The empty area shows whole, its border and its hint inside the dialog's content.
        QTRY_VERIFY(dialog->isVisible() && area->isVisible());
        // The visible region is cut by the parents' edges, so it equals the area's own rectangle
        // only if nothing is clipped.
        QCOMPARE(area->visibleRegion().boundingRect(), area->rect());
        for (TextLabel *label : area->findChildren<TextLabel *>()) {
            QVERIFY2(area->rect().contains(QRect(label->mapTo(area, QPoint(0, 0)), label->size())),
                     qPrintable(label->text()));
            // A label squeezed below its size hint would cut its text even though its rectangle
            // lies inside the area.
            QVERIFY(label->height() >= label->sizeHint().height());
        }
        screenshot(&fixture.shell.window(), "export_package_dialog_empty");
    }
    dropFiles(area, urls);

    if (refusal.isEmpty()) {
        QTRY_VERIFY(area->hasPreview());
        QCOMPARE(overlayContent(), OverlayContent::None);
        // The form keeps the path with the platform's separators, and the request must carry the
        // same spelling.
        QCOMPARE(dialog->form().value("image_path").toString(), QDir::toNativeSeparators(urls.first().toLocalFile()));
        QCOMPARE(sent(fixture.shell.fake().lastRequest("image.base64.get")),
                 (QStringList{"method=image.base64.get",
                              "image_path=" + QDir::toNativeSeparators(urls.first().toLocalFile())}));
        if (width == 400)
            screenshot(&fixture.shell.window(), "export_package_dialog");
        return;
    }
    // Waits for either kind of toast, since this test is about the text and not about how the
    // refusal is styled.
    QTRY_VERIFY(overlayContent() == OverlayContent::InfoToast || overlayContent() == OverlayContent::ErrorToast);
    QCOMPARE(overlayText(), refusal);
    QVERIFY(!area->hasPreview());
    QVERIFY(dialog->form().value("image_path").toString().isEmpty());
    // The size is known only from the reply, so one picture of a wrong size costs a request. Two
    // files are turned away before the back-end is asked.
    QCOMPARE(fixture.shell.fake().requests("image.base64.get").size(), files == 1 ? 1 : 0);
}

void TestExportPackageDialog::checksAndRememberedDeveloper()
{
    Export fixture;
    QVERIFY(fixture.shell.ready());
    // Settings may hold a developer from an earlier test, which would fill the fields and let the
    // checks below pass for the wrong reason.
    globals().settings->remove("web_export_dep_name");
    globals().settings->remove("web_export_dep_site");
    ExportPackageDialog *dialog = fixture.open();
    QVERIFY(dialog);
    QPushButton *submit = dialog->findChild<QPushButton *>("submitButton");

    // The developer is remembered although the name is missing.
    typeInto(dialog->findChild<TextInput *>("developerNameInput"), "小明工作室");
    typeInto(dialog->findChild<TextInput *>("developerSiteInput"), "https://dev.example.com");
    click(submit);
    QTRY_COMPARE(overlayContent(), OverlayContent::InfoToast);
    QCOMPARE(overlayText(), QStringLiteral("输入站包名称"));
    // Besides the toast the missing field itself is marked.
    QVERIFY(dialog->findChild<TextInput *>("packageNameInput")->isMarkedInvalid());
    // getString() gives an optional; a value that was not stored becomes an empty text and fails
    // the comparison.
    QCOMPARE(globals().settings->getString("web_export_dep_name").value_or(""), QStringLiteral("小明工作室"));
    QCOMPARE(globals().settings->getString("web_export_dep_site").value_or(""), QStringLiteral("https://dev.example.com"));
    tapToast();

    // A bad version stops the export; a bad site is not remembered.
    typeInto(dialog->findChild<TextInput *>("packageNameInput"), "企业站");
    auto *version = dialog->findChild<TextInput *>("versionInput");
    // The part between the two dots is empty, which makes the version malformed.
    version->setText("1..0");
    auto *site = dialog->findChild<TextInput *>("developerSiteInput");
    site->setText("dev.example.com");
    click(submit);
    QTRY_COMPARE(overlayText(), QStringLiteral("版本号格式不正确"));
    tapToast();
    // Still the address from the first press: the bad one neither replaced nor cleared it.
    QCOMPARE(globals().settings->getString("web_export_dep_site").value_or(""), QStringLiteral("https://dev.example.com"));
    // Covers both presses, the one without a name and the one with the bad version.
    QVERIFY(fixture.shell.fake().requests("web.export").isEmpty());

    // The next dialog starts from the remembered developer.
    click(dialog->findChild<QPushButton *>("cancelButton"));
    // The outcome has to be read here, because the next open() puts a new one in its place.
    QTRY_VERIFY(fixture.result->done);
    QVERIFY(!fixture.result->value.has_value());
    dialog = fixture.open();
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<TextInput *>("developerNameInput")->text(), QStringLiteral("小明工作室"));
    QCOMPARE(dialog->findChild<TextInput *>("developerSiteInput")->text(), QStringLiteral("https://dev.example.com"));
    // The package name belongs to one export and is not carried over, unlike the developer.
    QCOMPARE(dialog->findChild<TextInput *>("packageNameInput")->text(), QString());
    // The version defaults to the current time.
    QVERIFY(QRegularExpression("^\\d\\d\\.\\d\\d\\.\\d\\d\\.\\d{4}$")
                .match(dialog->findChild<TextInput *>("versionInput")->text())
                .hasMatch());
}

void TestExportPackageDialog::exportSendsTheFormAndAnswersTrue()
{
    Export fixture;
    QVERIFY(fixture.shell.ready());
    // Makes sure that the developer fields start empty, as the request compared at the end
    // expects.
    globals().settings->remove("web_export_dep_name");
    globals().settings->remove("web_export_dep_site");
    FakeBackend &fake = fixture.shell.fake();
    ExportPackageDialog *dialog = fixture.open(42);
    QVERIFY(dialog);
    typeInto(dialog->findChild<TextInput *>("packageNameInput"), "企业站");
    // Removes the version the dialog filled in. An empty version passes the check that "1..0"
    // fails.
    dialog->findChild<TextInput *>("versionInput")->setText(QString());
    typeInto(dialog->findChild<TextInput *>("descInput"), "已装SEO插件");

    // A failed export keeps the dialog and the form.
    fake.setReply("web.export", json({{"code", 3}, {"msg", "网站正在执行任务"}}));
    click(dialog->findChild<QPushButton *>("submitButton"));
    QTRY_COMPARE(overlayContent(), OverlayContent::ErrorToast);
    QCOMPARE(overlayText(), QStringLiteral("网站正在执行任务"));
    QCOMPARE(topDialog(), dialog);
    // The launcher's caller has no answer yet, so a failed export can't be taken for a cancelled
    // one.
    QVERIFY(!fixture.result->done);
    tapToast();

    // The same dialog is submitted again with its form untouched; only the reply differs.
    fake.setReply("web.export", json({{"code", 0}, {"msg", ""}}));
    click(dialog->findChild<QPushButton *>("submitButton"));
    QTRY_VERIFY(fixture.result->done);
    // True tells a finished export from a dialog closed without one, which leaves the optional
    // empty.
    QCOMPARE(fixture.result->value, std::optional<bool>(true));
    QCOMPARE(overlayContent(), OverlayContent::None);
    // Without a picture the path goes empty; an empty version is sent empty.
    QCOMPARE(sent(fake.lastRequest("web.export")),
             (QStringList{"method=web.export", "web_id=42", "name=企业站", "version=", "desc=已装SEO插件",
                          "image_path=", "dep_name=", "dep_site="}));
}

void TestExportPackageDialog::showGeneratedPackages()
{
    Export fixture;
    QVERIFY(fixture.shell.ready());
    // Starts from another route so that the jump to "/" shows as a change.
    openRoute("/site/web");
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/site/web"));
    // The websites screen's first load settles first.
    QTRY_VERIFY(overlayContent() != OverlayContent::Busy);
    // The first load may leave a toast behind, which would lie over the dialog opened next.
    dismissOverlay();
    QTRY_COMPARE(overlayContent(), OverlayContent::None);
    ExportPackageDialog *dialog = fixture.open();
    QVERIFY(dialog);
    auto *link = dialog->findChild<TextLabel *>("showGeneratedLink");
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(5, link->height() / 2));
    QTRY_VERIFY(fixture.result->done);
    // Following the link ends the dialog as cancelling does, so the caller doesn't take it for an
    // export.
    QVERIFY(!fixture.result->value.has_value());
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/"));
    QCOMPARE(currentRouteArguments().value("scroll_to").toString(), QStringLiteral("local_app"));
    // There is no route to go back to: the websites screen was replaced, not covered.
    QVERIFY(!canCloseRoute());
    // init() had set 1 and 2, so both zeros come from the link.
    QCOMPARE(globals().menuIndex, 0);
    QCOMPARE(globals().menuSubIndex, 0);
    QVERIFY(!topDialog());
}

QTEST_MAIN(TestExportPackageDialog)
#include "tst_export_package_dialog.moc"

// The article import dialog: txt paths and their categories with the import that is done only
// without a message and takes one press until its reply; the Excel side's refusals before any request, the upload as a file part,
// the marks of the columns (automatic, refused when repeated, required title and content), the
// import and the template; and, over the stand-in back-end, a fixture CSV with empty and
// repeated headers marked and imported into the article library.
#include "articles_ui_support.h"

#include "articles/ui/article_import_dialog.h"
#include "common/forms/category_chips.h"
#include "common/dialogs/dialog_launcher.h"
#include "common/forms/dropdown_select.h"
#include "common/forms/file_drop_area.h"
#include "common/style/tap_area.h"
#include "support/file_drops.h"
#include "support/overlay_waits.h"
#include "support/standin_window_fixture.h"

#include "articles_area.h"

#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>

namespace {
// Builds the "excel" object of a file.excel.head reply: the column headers and one example row,
// matched by position. The two lists may differ in length, which the tests use for columns without
// an example and for an example without columns.
QJsonObject sheet(const QStringList &head, const QStringList &example)
{
    return QJsonObject{{"head", QJsonArray::fromStringList(head)}, {"example", QJsonArray::fromStringList(example)}};
}

// Finds the card by its sourceType property and returns the tap area inside it, which is what the
// tests click to switch between the "txt" and "excel" sides. Hidden cards are passed over, so the
// dialog must already be on screen; with no visible match the result is null.
QWidget *sourceCard(QWidget *dialog, const QString &type)
{
    for (auto *card : dialog->findChildren<QWidget *>()) {
        if (card->property("sourceType").toString() == type && card->isVisible())
            return card->findChild<TapArea *>();
    }
    return nullptr;
}

// Reads the text each column's select displays, in column order, to go with marks(), which gives
// the numbers. No column count is needed: the loop ends at the first index for which markSelect()
// returns null.
QStringList shownMarks(ArticleImportDialog *dialog)
{
    QStringList marks;
    for (int i = 0; dialog->markSelect(i); ++i)
        marks.append(dialog->markSelect(i)->comboBox()->currentText());
    return marks;
}

// Collects the text of every label that shares one object name, such as the "columnHeader" label
// of each column. The callers compare the result with lists in column order.
QStringList texts(QWidget *dialog, const QString &name)
{
    QStringList found;
    for (TextLabel *label : dialog->findChildren<TextLabel *>(name))
        found.append(label->text());
    return found;
}

// The user's tap on a toast, and the wait until the overlay lets input through again.
void clearToast()
{
    tapAwayToast();
    QTest::qWait(350);
}

// Creates the file in dir, or replaces one of the same name, and returns its full path. The QFile
// is closed when the function returns, so the bytes are on disk before a test drops the path on
// the dialog.
QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(dir.path()).filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}
} // namespace

class TestArticleImportDialog final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void txtPathsAndCategories();
    void txtImportTakesOnePress_data();
    void txtImportTakesOnePress();
    void excelRefusals_data();
    void excelRefusals();
    void excelMarksAndImport();
    void templateSaved_data();
    void templateSaved();
    void fixtureCsvOverTheStandin();

private:
    ArticleImportDialog *open(std::shared_ptr<Outcome<std::optional<bool>>> &result);
    // Null during fixtureCsvOverTheStandin, which brings its own fixture.
    std::unique_ptr<ServersUiFixture> m_ui;
    // Lives as long as the test object, so files of earlier tests are still there; write() simply
    // replaces those whose names are used again.
    QTemporaryDir m_files;
};

void TestArticleImportDialog::init()
{
    if (QString(QTest::currentTestFunction()) == "fixtureCsvOverTheStandin")
        return;
    m_ui = std::make_unique<ServersUiFixture>();
    QVERIFY(m_ui->ready());
}

void TestArticleImportDialog::cleanup()
{
    // Also runs after a failed check, when a dialog may still be open. Dialogs go first, while the
    // window and back-end they were opened over still exist.
    closeAllDialogs();
    m_ui.reset();
    // A toast a test left up would take the next test's first click.
    dismissOverlay();
}

// Opens the dialog without waiting for it to finish. The outcome is handed back through result
// because it is filled in only later, when the dialog closes; tests poll result->done and then
// read the value. Callers check the returned pointer before using it.
ArticleImportDialog *TestArticleImportDialog::open(std::shared_ptr<Outcome<std::optional<bool>>> &result)
{
    result = start(DialogLauncher::openArticleImportDialog());
    return waitForDialog<ArticleImportDialog>();
}

void TestArticleImportDialog::txtPathsAndCategories()
{
    FakeBackend &fake = m_ui->fake();
    QJsonObject picked = category(5, "体育", "bbbbbb");
    // Replaces the real category picker with a scripted one that gives the same category each time
    // it is opened, which is how the duplicate below comes about. The lambda keeps a reference to
    // picked, so picked must outlive every opening of the picker.
    DialogLauncher::factories().categoryTreePickerDialog = [&picked] { return new ScriptedDialog(picked); };
    std::shared_ptr<Outcome<std::optional<bool>>> result;
    ArticleImportDialog *dialog = open(result);
    QVERIFY(dialog);
    QCOMPARE(child<TextLabel>(dialog, "dialogTitle")->text(), QStringLiteral("批量导入文章"));
    QCOMPARE(child<QWidget>(dialog, "articleImportContent")->size(), QSize(630 + 50, 570));
    QCOMPARE(dialog->txtDropArea()->textLabel()->text(), QStringLiteral("将txt或包含txt的文件夹拖到这里"));
    QVERIFY(dialog->txtDropArea()->isVisible());

    // Every dropped item is taken, folders and other files too, as local paths.
    const QString folder = QDir(m_files.path()).filePath("文章");
    QDir().mkpath(folder);
    const QString text = write(m_files, "一.txt", "正文");
    // Dropped only near the end of the test, on the category step instead of the first drop area.
    const QString other = write(m_files, "图.png", "x");
    dropFilesOn(dialog->txtDropArea(), {QUrl::fromLocalFile(text), QUrl::fromLocalFile(folder)});
    QTRY_VERIFY(child<QWidget>(dialog, "txtCategoryStep")->isVisible());
    // The count is of dropped items, not of files found inside them: one text file and one folder
    // make 2.
    QCOMPARE(child<TextLabel>(dialog, "txtCount")->text(), QStringLiteral("即将导入2篇文章，请给这些文章设置分类："));
    QCOMPARE(dialog->txtPaths(), (QStringList{QDir::toNativeSeparators(text), QDir::toNativeSeparators(folder)}));

    // Without categories: an empty cate_keys. Code 0 with a message is not done.
    fake.setReply("article.import.txt", QJsonObject{}, 0, "1个文件不是txt文件，已跳过");
    click(child<QPushButton>(dialog, "importTxtButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("1个文件不是txt文件，已跳过"));
    QCOMPARE(overlayContent(), OverlayContent::InfoToast);
    // Each dropped path travels as its own txt_list field, in drop order. With no chip chosen, no
    // cate_keys entry is listed.
    QCOMPARE(sentFields(fake.lastRequest("article.import.txt")),
             (QStringList{"method=article.import.txt", "txt_list=" + QDir::toNativeSeparators(text),
                          "txt_list=" + QDir::toNativeSeparators(folder)}));
    QCOMPARE(topDialog(), dialog);
    QVERIFY(!result->done);
    clearToast();

    // The same category twice: one chip.
    click(dialog->categories()->addButton());
    click(waitForDialog<ScriptedDialog>()->saveButton());
    QTRY_COMPARE(dialog->categories()->labels(), QStringList{"体育"});
    QTRY_COMPARE(topDialog(), dialog);
    QTest::qWait(100);
    click(dialog->categories()->addButton());
    click(waitForDialog<ScriptedDialog>()->saveButton());
    QTRY_COMPARE(overlayText(), QStringLiteral("当前分类已存在"));
    QCOMPARE(dialog->categories()->labels(), QStringList{"体育"});
    clearToast();
    shoot(&m_ui->window(), "article_import_txt");

    // The Excel side keeps the txt side as it was.
    click(sourceCard(dialog, "excel"));
    QTRY_VERIFY(dialog->excelDropArea()->isVisible());
    click(sourceCard(dialog, "txt"));
    QTRY_VERIFY(child<QWidget>(dialog, "txtCategoryStep")->isVisible());

    // Again code 0, but this time no message is given, so the import counts as done and the dialog
    // closes with true.
    fake.setReply("article.import.txt", QJsonObject{});
    dropFilesOn(child<QWidget>(dialog, "txtCategoryStep"), {QUrl::fromLocalFile(other)});
    click(child<QPushButton>(dialog, "importTxtButton"));
    QTRY_VERIFY(result->done);
    QCOMPARE(result->value, std::optional<bool>(true));
    // What is sent is the category's key, "bbbbbb", neither its id 5 nor its name.
    QCOMPARE(fake.lastRequest("article.import.txt").form.texts("cate_keys"), QStringList{"bbbbbb"});
}

void TestArticleImportDialog::txtImportTakesOnePress_data()
{
    // The value steers the test in three places: which reply is prepared, what closes the dialog,
    // and how many requests are expected at the end. An ending without its own branch falls into
    // the last else, which expects no dialog to be left.
    QTest::addColumn<QString>("ending");
    QTest::newRow("the reply closes it") << "reply";
    QTest::newRow("closed by its close button meanwhile") << "close";
    QTest::newRow("closed by 取消 meanwhile") << "cancel";
    QTest::newRow("a refusal frees the button") << "refused";
}

void TestArticleImportDialog::txtImportTakesOnePress()
{
    QFETCH(QString, ending);
    FakeBackend &fake = m_ui->fake();
    if (ending == "refused")
        fake.setReply("article.import.txt", QJsonObject{}, 1, "导入失败");
    else
        fake.setReply("article.import.txt", QJsonObject{});
    std::shared_ptr<Outcome<std::optional<bool>>> result;
    ArticleImportDialog *dialog = open(result);
    QVERIFY(dialog);
    dropFilesOn(dialog->txtDropArea(), {QUrl::fromLocalFile(write(m_files, "一.txt", "正文"))});
    QTRY_VERIFY(child<QWidget>(dialog, "txtCategoryStep")->isVisible());

    // Pressed again and again while the back-end reads the files: sent once.
    fake.holdReplies("article.import.txt");
    auto *start = child<QPushButton>(dialog, "importTxtButton");
    click(start);
    QVERIFY(fake.waitForHeld("article.import.txt"));
    click(start);
    // Space activates a button just as a click does, so the keyboard has to be covered as well as
    // the mouse.
    QTest::keyClick(start, Qt::Key_Space);
    // Gives a second request time to arrive. Counting at once could pass before it reached the
    // back-end.
    QTest::qWait(100);
    QCOMPARE(fake.requests("article.import.txt").size(), 1);
    QVERIFY(!start->isEnabled());
    QVERIFY(!result->done);

    if (ending == "close" || ending == "cancel") {
        // The articles may be on their way: the list is told to reload.
        click(child<QWidget>(dialog, ending == "close" ? "dialogCloseButton" : "cancelButton"));
        QTRY_VERIFY(result->done);
        QCOMPARE(result->value, std::optional<bool>(true));
    }
    fake.releaseHeld("article.import.txt");
    // Later requests are answered straight away again. Otherwise the second press of the "refused"
    // row would be held and its toast would not come.
    fake.holdReplies("article.import.txt", false);
    if (ending == "reply") {
        QTRY_VERIFY(result->done);
        QCOMPARE(result->value, std::optional<bool>(true));
    } else if (ending == "refused") {
        QTRY_COMPARE(overlayText(), QStringLiteral("导入失败"));
        clearToast();
        QCOMPARE(topDialog(), dialog);
        QVERIFY(start->isEnabled());
        click(start);
        QTRY_COMPARE(fake.requests("article.import.txt").size(), 2);
        // Refused again, and free again: the row ends with nothing shown.
        QTRY_COMPARE(overlayText(), QStringLiteral("导入失败"));
        clearToast();
        QTRY_VERIFY(start->isEnabled());
    } else {
        // The released reply now arrives for a dialog that is already closed; the wait lets it be
        // handled before checking that no dialog is on screen.
        QTest::qWait(100);
        QVERIFY(!topDialog());
    }
    QCOMPARE(fake.requests("article.import.txt").size(), ending == "refused" ? 2 : 1);
}

void TestArticleImportDialog::excelRefusals_data()
{
    // For "old.xls" and "empty.csv" this is also the name of the file to write; the other values
    // only name the case.
    QTest::addColumn<QString>("drop");
    QTest::addColumn<QString>("message");
    // 0 means the dialog refused the drop by itself, before any request; 1 means the file was
    // uploaded and the refusal came from a reply or from what the reply held.
    QTest::addColumn<int>("uploads");
    QTest::newRow("two files") << "two" << "每次最多只能导入一个文件" << 0;
    QTest::newRow(".xls") << "old.xls" << "请拖入正确的Excel文件，确保文件后缀为.xlsx。" << 0;
    QTest::newRow("a folder named .xlsx") << "folder" << "请拖入正确的Excel文件，确保文件后缀为.xlsx。" << 0;
    // The .csv suffix is not the reason here, since 文章.csv is uploaded in other rows. The file is
    // refused because it has no bytes, with the same message as a wrong suffix.
    QTest::newRow("an empty file") << "empty.csv" << "请拖入正确的Excel文件，确保文件后缀为.xlsx。" << 0;
    QTest::newRow("refused upload") << "upload" << "上传失败" << 1;
    QTest::newRow("refused header") << "head" << "表格无法读取" << 1;
    QTest::newRow("a sheet without columns") << "no columns" << "表格中没有可导入的列" << 1;
    QTest::newRow("a header reply without its sheet") << "no sheet" << "表格中没有可导入的列" << 1;
}

void TestArticleImportDialog::excelRefusals()
{
    QFETCH(QString, drop);
    QFETCH(QString, message);
    QFETCH(int, uploads);
    FakeBackend &fake = m_ui->fake();
    // The usual answer, which the "upload" row replaces below. Rows that are refused before any
    // request never use it.
    fake.setReply("file.upload", QJsonObject{{"file", "C:\\cache\\1.csv"}});
    if (drop == "upload")
        fake.setReply("file.upload", QJsonObject{}, 1, "上传失败");
    if (drop == "head")
        fake.setReply("file.excel.head", QJsonObject{}, 1, "表格无法读取");
    // Columns come from the head alone: an example cell without a header does not make one.
    if (drop == "no columns")
        fake.setReply("file.excel.head", QJsonObject{{"excel", sheet({}, {"示例"})}});
    if (drop == "no sheet")
        fake.setReply("file.excel.head", QJsonObject{});
    std::shared_ptr<Outcome<std::optional<bool>>> result;
    ArticleImportDialog *dialog = open(result);
    QVERIFY(dialog);
    click(sourceCard(dialog, "excel"));
    QTRY_VERIFY(dialog->excelDropArea()->isVisible());
    QCOMPARE(dialog->excelDropArea()->textLabel()->text(), QStringLiteral("请将Excel文件拖到此处"));
    const QString sheetFile = write(m_files, "文章.csv", "标题,内容\n");
    // The default drop, kept by the rows that reach the upload. The "two" row adds a second file
    // to it, while the .xls, empty and folder rows replace it.
    QList<QUrl> urls{QUrl::fromLocalFile(sheetFile)};
    if (drop == "two") {
        urls.append(QUrl::fromLocalFile(write(m_files, "b.xlsx", "x")));
    } else if (drop == "old.xls" || drop == "empty.csv") {
        urls = {QUrl::fromLocalFile(write(m_files, drop, drop == "old.xls" ? "x" : ""))};
    } else if (drop == "folder") {
        // The name passes a check of the suffix, so this row shows that the dialog also looks at
        // whether the path is a file.
        const QString folder = QDir(m_files.path()).filePath("表.xlsx");
        QDir().mkpath(folder);
        urls = {QUrl::fromLocalFile(folder)};
    }
    dropFilesOn(dialog->excelDropArea(), urls);
    QTRY_COMPARE(overlayText(), message);
    QCOMPARE(overlayContent(), OverlayContent::ErrorToast);
    QCOMPARE(fake.requests("file.upload").size(), uploads);
    if (uploads > 0)
        QCOMPARE(sentFields(fake.lastRequest("file.upload")),
                 (QStringList{"method=file.upload", "is_cache=true", "file=<file:文章.csv>"}));
    // The header request names the cached path from the upload's reply, not the local path of the
    // dropped file.
    if (uploads > 0 && drop != "upload")
        QCOMPARE(sentFields(fake.lastRequest("file.excel.head")),
                 (QStringList{"method=file.excel.head", "file=C:\\cache\\1.csv"}));
    // The drop area stays for another file.
    QVERIFY(dialog->excelDropArea()->isVisible());
    QVERIFY(!child<QWidget>(dialog, "excelMarkStep")->isVisible());
}

// One dialog is taken through upload, marking, refusals and import. Every step starts from the
// marks the one before it left, so the steps can't be reordered or removed on their own.
void TestArticleImportDialog::excelMarksAndImport()
{
    FakeBackend &fake = m_ui->fake();
    fake.setReply("file.upload", QJsonObject{{"file", "C:\\cache\\7.xlsx"}});
    fake.setReply("file.excel.head",
                  QJsonObject{{"excel", sheet({"标题", "内容", "作者", "发布时间"}, {"第一篇", "<p>正文</p>"})}});
    std::shared_ptr<Outcome<std::optional<bool>>> result;
    ArticleImportDialog *dialog = open(result);
    QVERIFY(dialog);
    click(sourceCard(dialog, "excel"));
    // Holding the upload keeps the loading overlay up long enough to read its text.
    fake.holdReplies("file.upload");
    // The upper-case suffix is deliberate: the check of the suffix must ignore case for the upload
    // to start.
    dropFilesOn(dialog->excelDropArea(), {QUrl::fromLocalFile(write(m_files, "文章.XLSX", "PK..."))});
    QVERIFY(fake.waitForHeld("file.upload"));
    QCOMPARE(overlayText(), QStringLiteral("载入Excel文件"));
    fake.releaseHeld("file.upload");
    QTRY_VERIFY(child<QWidget>(dialog, "excelMarkStep")->isVisible());
    QCOMPARE(overlayContent(), OverlayContent::None);
    QCOMPARE(child<TextLabel>(dialog, "columnCount")->text(), QStringLiteral("共发现4个字段，请标记以下数据："));
    QCOMPARE(texts(dialog, "columnHeader"), (QStringList{"标题", "内容", "作者", "发布时间"}));
    // Two example cells for four columns: the third and fourth columns have none and show 暂无
    // instead.
    QCOMPARE(texts(dialog, "columnExample"), (QStringList{"示例：第一篇", "示例：<p>正文</p>", "示例：暂无", "示例：暂无"}));
    // Marks set from the headers alone: 标题 gives 0, 内容 gives 2 and 发布时间 gives 8, while 作者 is not
    // recognised and stays at -1, unmarked.
    QCOMPARE(dialog->marks(), (QList<int>{0, 2, -1, 8}));
    QCOMPARE(shownMarks(dialog).at(2), QStringLiteral("请标记当前字段"));
    shoot(&m_ui->window(), "article_import_marks");

    // A field another column holds is refused; the column is left unmarked, the other keeps it.
    dialog->markSelect(2)->choose("0");
    QTRY_COMPARE(overlayText(), QStringLiteral("字段标记重复"));
    QCOMPARE(dialog->marks(), (QList<int>{0, 2, -1, 8}));
    QCOMPARE(shownMarks(dialog).at(2), QStringLiteral("请标记当前字段"));
    clearToast();
    // Choosing the value a column already has is not a repetition, so 8 is kept and no toast
    // appears.
    dialog->markSelect(3)->choose("8");
    QCOMPARE(dialog->marks(), (QList<int>{0, 2, -1, 8}));
    QCOMPARE(overlayContent(), OverlayContent::None);
    dialog->markSelect(2)->choose("5");
    QCOMPARE(dialog->marks(), (QList<int>{0, 2, 5, 8}));

    // Title and content are required.
    dialog->markSelect(1)->choose("-1");
    click(child<QPushButton>(dialog, "importExcelButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("请标记文章内容"));
    clearToast();
    // Now both required marks are missing. The toast that follows names the title, so the title is
    // checked before the content.
    dialog->markSelect(0)->choose("-1");
    click(child<QPushButton>(dialog, "importExcelButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("请标记文章标题"));
    clearToast();
    QCOMPARE(fake.requests("article.import.excel").size(), 0);
    // Clearing a mark frees its value, so 0 and 2 can be chosen again without the repetition
    // toast.
    dialog->markSelect(0)->choose("0");
    dialog->markSelect(1)->choose("2");

    fake.setReply("article.import.excel", QJsonObject{}, 1, "导入失败");
    click(child<QPushButton>(dialog, "importExcelButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("导入失败"));
    // One mark field per column, in column order: marks 0, 2, 5, 8 become four fields after the
    // cached file path.
    QCOMPARE(sentFields(fake.lastRequest("article.import.excel")),
             (QStringList{"method=article.import.excel", "file=C:\\cache\\7.xlsx", "mark=0", "mark=2", "mark=5", "mark=8"}));
    QCOMPARE(topDialog(), dialog);
    clearToast();
    // Here code 0 with a message does finish the dialog, unlike the txt import, where a message
    // keeps it open. The marks survived the refusal, so the button is pressed again without
    // marking anew.
    fake.setReply("article.import.excel", QJsonObject{}, 0, "成功导入1篇文章");
    click(child<QPushButton>(dialog, "importExcelButton"));
    QTRY_VERIFY(result->done);
    QCOMPARE(result->value, std::optional<bool>(true));
}

void TestArticleImportDialog::templateSaved_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("saved") << true;
    QTest::newRow("refused") << false;
}

void TestArticleImportDialog::templateSaved()
{
    QFETCH(bool, ok);
    FakeBackend &fake = m_ui->fake();
    if (ok)
        fake.setReply("article.excel.demo", QJsonObject{{"excel_path", "D:\\模板\\文章.xlsx"}});
    else
        fake.setReply("article.excel.demo", QJsonObject{}, 1, "无法保存文件");
    std::shared_ptr<Outcome<std::optional<bool>>> result;
    ArticleImportDialog *dialog = open(result);
    QVERIFY(dialog);
    click(sourceCard(dialog, "excel"));
    auto *link = child<TextLabel>(dialog, "excelDemoLink");
    QTRY_VERIFY(link->isVisible());
    QCOMPARE(link->text(), QStringLiteral("下载EXCEL范本"));
    click(link);
    QVERIFY(fake.waitForRequest("article.excel.demo"));
    if (ok) {
        QTRY_COMPARE(overlayContent(), OverlayContent::SuccessToast);
        QCOMPARE(overlayText(), QStringLiteral("已保存至 D:\\模板\\文章.xlsx"));
        // It stays for 10 seconds, not the usual 2.
        QVERIFY(overlayStaysFor(2600));
    } else {
        // A refused template shows an info toast, whereas the refusals of a dropped Excel file
        // show an error toast.
        QTRY_COMPARE(overlayContent(), OverlayContent::InfoToast);
        QCOMPARE(overlayText(), QStringLiteral("无法保存文件"));
    }
    // Fetching the template is not an import, so the dialog stays open whether it was saved or
    // refused.
    QCOMPARE(topDialog(), dialog);
}

void TestArticleImportDialog::fixtureCsvOverTheStandin()
{
    // Takes the place of m_ui, which init() left null for this test, so no reply here is scripted
    // by the test.
    StandinWindowFixture fixture;
    QVERIFY(fixture.start());
    auto result = start(DialogLauncher::openArticleImportDialog());
    auto *dialog = waitForDialog<ArticleImportDialog>();
    QVERIFY(dialog);
    click(sourceCard(dialog, "excel"));
    // Empty and repeated headers, a quoted cell with a comma, a row without content.
    const QString csv = write(m_files, "导入.csv",
                              "\xEF\xBB\xBF标题,,内容,标题,发布时间,作者\r\n"
                              "第一篇,x,\"<p>一,二</p>\",副标题,2025-01-01,甲\r\n"
                              "第二篇,,<p>三</p>,,,\r\n"
                              "没有内容,,,,,\r\n");
    dropFilesOn(dialog->excelDropArea(), {QUrl::fromLocalFile(csv)});
    QTRY_VERIFY(child<QWidget>(dialog, "excelMarkStep")->isVisible());
    // Empty and repeated headers keep their places, so a column's index stays the same in headers,
    // examples and marks. The first header equals 标题 exactly, which means the byte order mark was
    // removed.
    QCOMPARE(texts(dialog, "columnHeader"), (QStringList{"标题", "", "内容", "标题", "发布时间", "作者"}));
    // The quotes are taken off and the comma inside them does not split the cell.
    QCOMPARE(texts(dialog, "columnExample").at(2), QStringLiteral("示例：<p>一,二</p>"));
    // The first 标题 takes 0, so the second one is left at -1 instead of repeating it. The empty
    // header and 作者 get no mark either, and 内容 and 发布时间 give 2 and 8.
    QCOMPARE(dialog->marks(), (QList<int>{0, -1, 2, -1, 8, -1}));
    shoot(dialog->window(), "article_import_standin_marks");

    // Counted before the import because the library may already hold articles; the checks below
    // are relative to this number.
    const qint64 before = articleLibrary(fixture.service()).all().size();
    click(child<QPushButton>(dialog, "importExcelButton"));
    QTRY_VERIFY(result->done);
    QCOMPARE(result->value, std::optional<bool>(true));
    const QJsonArray all = articleLibrary(fixture.service()).all();
    // The file has three data rows, but 没有内容 has an empty content cell and is skipped, so two
    // articles are added.
    QCOMPARE(all.size(), before + 2);
    // New articles are appended in file order: the second from the end is the first data row and
    // the last is the second one.
    QCOMPARE(all.at(all.size() - 2).toObject().value("title").toString(), QStringLiteral("第一篇"));
    QCOMPARE(all.at(all.size() - 2).toObject().value("content").toString(), QStringLiteral("<p>一,二</p>"));
    QCOMPARE(all.last().toObject().value("title").toString(), QStringLiteral("第二篇"));
}

// The .moc include after this has to stay: the Q_OBJECT class is declared in a .cpp file, so its
// generated meta-object code must be compiled in here.
QTEST_MAIN(TestArticleImportDialog)
#include "tst_article_import_dialog.moc"

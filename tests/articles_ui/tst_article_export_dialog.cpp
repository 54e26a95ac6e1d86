// The article export dialog: the order of the txt fields as they are unticked and ticked again,
// the Excel form keeping the txt choices, the form stored on "提交" only and used whole at the
// next opening, corrupt stored forms, and the ways of closing without a result.
#include "articles_ui_support.h"

#include "articles/article_export_form.h"
#include "articles/ui/article_export_dialog.h"
#include "base/settings_store.h"
#include "common/dialogs/dialog_launcher.h"
#include "common/forms/toggle_tabs.h"

#include <QToolButton>

namespace {
// The tests read and write the stored form directly under this key, so it must match the key the
// dialog itself uses.
const QString kForm = "article_export_form";

// The form expected when nothing usable is stored. It is compared as a whole: the order inside
// "field" counts, the order of the keys does not.
QJsonObject defaultForm()
{
    return QJsonObject{{"ext", "txt"},
                       {"field", QJsonArray{"title", "keywords", "description", "content"}},
                       {"clear_html", false},
                       {"prefix", true}};
}

LabelledCheckbox *box(QWidget *dialog, const QString &name)
{
    return child<LabelledCheckbox>(dialog, name);
}
} // namespace

// Qt Test calls each slot ending in _data first, then runs the slot it is named after once per
// row, with init() and cleanup() around every row.
class TestArticleExportDialog final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fieldOrder_data();
    void fieldOrder();
    void storedFormUsedWhole_data();
    void storedFormUsedWhole();
    void closingWithoutResult_data();
    void closingWithoutResult();

private:
    ArticleExportDialog *open(std::shared_ptr<Outcome<std::optional<QJsonObject>>> &result);
    std::unique_ptr<ServersUiFixture> m_ui;
};

void TestArticleExportDialog::init()
{
    m_ui = std::make_unique<ServersUiFixture>();
    QVERIFY(m_ui->ready());
}

void TestArticleExportDialog::cleanup()
{
    // Dialogs are closed while the fixture and its window still exist; only then is the fixture
    // dropped.
    closeAllDialogs();
    m_ui.reset();
}

// Replaces the caller's outcome with that of the new opening, so the caller can watch it after the
// dialog has gone. Callers check the returned pointer before using it.
ArticleExportDialog *TestArticleExportDialog::open(std::shared_ptr<Outcome<std::optional<QJsonObject>>> &result)
{
    result = start(DialogLauncher::openArticleExportDialog());
    return waitForDialog<ArticleExportDialog>();
}

void TestArticleExportDialog::fieldOrder_data()
{
    // Names of the boxes to click, in order; a name starting with "tab_" picks a format tab
    // instead.
    QTest::addColumn<QStringList>("taps");
    QTest::addColumn<QJsonObject>("expected");
    QJsonObject form = defaultForm();
    QTest::newRow("defaults") << QStringList() << form;
    // Unticking title leaves keywords, description, content; ticking it again appends it, which
    // gives keywords, description, content, title.
    form.insert("field", QJsonArray{"keywords", "description", "content", "title"});
    QTest::newRow("a field ticked again goes last") << QStringList{"field_title", "field_title"} << form;
    // With nothing ticked the key stays, holding an empty array.
    form.insert("field", QJsonArray());
    QTest::newRow("every field unticked")
        << QStringList{"field_title", "field_keywords", "field_description", "field_content"} << form;
    // The rows share one object, so it goes back to the defaults before this row's changes.
    form = defaultForm();
    form.insert("field", QJsonArray{"title", "description", "content"});
    form.insert("prefix", false);
    form.insert("clear_html", true);
    form.insert("ext", "excel");
    // The tab comes last because the field row and the prefix box are hidden once Excel is chosen.
    QTest::newRow("excel keeps the txt choices")
        << QStringList{"field_keywords", "prefixBox", "clearHtmlBox", "tab_excel"} << form;
}

void TestArticleExportDialog::fieldOrder()
{
    QFETCH(QStringList, taps);
    QFETCH(QJsonObject, expected);
    std::shared_ptr<Outcome<std::optional<QJsonObject>>> result;
    ArticleExportDialog *dialog = open(result);
    QVERIFY(dialog);
    QCOMPARE(child<TextLabel>(dialog, "dialogTitle")->text(), QStringLiteral("导出文章"));
    QVERIFY(dialog->closesOnOutsideClick());
    // Each tap toggles a box, so the expected forms hold only from this starting state.
    QVERIFY(box(dialog, "field_title")->value());
    QVERIFY(box(dialog, "prefixBox")->value());
    QVERIFY(!box(dialog, "clearHtmlBox")->value());
    if (taps.isEmpty())
        shoot(&m_ui->window(), "article_export_dialog");
    for (const QString &tap : taps) {
        // Dropping the four characters of the prefix leaves the tab's key: "tab_excel" selects
        // "excel".
        if (tap.startsWith("tab_"))
            click(child<ToggleTabs>(dialog, "exportFormat")->button(tap.mid(4)));
        else
            clickBox(box(dialog, tap));
    }
    const bool excel = expected.value("ext") == QJsonValue("excel");
    QCOMPARE(child<QWidget>(dialog, "exportFieldRow")->isVisible(), !excel);
    QCOMPARE(box(dialog, "prefixBox")->isVisible(), !excel);
    QVERIFY(box(dialog, "clearHtmlBox")->isVisible());
    click(child<QPushButton>(dialog, "submitButton"));
    QTRY_VERIFY(result->done);
    QCOMPARE(result->value, expected);
    // A form that was never stored reads as an empty object, so the comparison fails cleanly.
    QCOMPARE(QJsonDocument::fromJson(globals().settings->getString(kForm).value_or(QString()).toUtf8()).object(),
             expected);

    // The next opening starts from the form submitted.
    dialog = open(result);
    QVERIFY(dialog);
    QCOMPARE(dialog->form(), expected);
    QCOMPARE(box(dialog, "field_title")->value(), expected.value("field").toArray().contains("title"));
}

void TestArticleExportDialog::storedFormUsedWhole_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QJsonObject>("expected");
    QTest::addColumn<bool>("prefixTicked"); // as the request sends it: true when absent
    // There is no "prefix" key here, and the form is expected back without one: missing keys are
    // not filled in.
    const QJsonObject excel{{"ext", "excel"}, {"field", QJsonArray{"content"}}, {"clear_html", true}};
    QTest::newRow("a stored form, whole") << QString::fromUtf8(QJsonDocument(excel).toJson()) << excel << true;
    const QJsonObject txt{{"ext", "txt"}, {"field", QJsonArray{"title"}}};
    QTest::newRow("a txt form without prefix") << QString::fromUtf8(QJsonDocument(txt).toJson()) << txt << true;
    QJsonObject unticked = txt;
    unticked.insert("prefix", false);
    QTest::newRow("a txt form with prefix false")
        << QString::fromUtf8(QJsonDocument(unticked).toJson()) << unticked << false;
    QTest::newRow("not a map") << "[\"txt\"]" << defaultForm() << true;
    QTest::newRow("no JSON") << "{ext: txt" << defaultForm() << true;
    QTest::newRow("an unknown ext") << R"({"ext":"pdf","field":[]})" << defaultForm() << true;
    // The lone title is not merged into the defaults: the expected form has all four fields.
    QTest::newRow("no ext") << R"({"field":["title"]})" << defaultForm() << true;
}

void TestArticleExportDialog::storedFormUsedWhole()
{
    QFETCH(QString, stored);
    QFETCH(QJsonObject, expected);
    QFETCH(bool, prefixTicked);
    // Stored before the opening, because the dialog takes its starting form from the settings.
    globals().settings->setString(kForm, stored);
    std::shared_ptr<Outcome<std::optional<QJsonObject>>> result;
    ArticleExportDialog *dialog = open(result);
    QVERIFY(dialog);
    QCOMPARE(dialog->form(), expected);
    QCOMPARE(child<ToggleTabs>(dialog, "exportFormat")->current(), expected.value("ext").toString());
    // The box shows what the export sends (ArticleExportForm::addsPrefix), also for a form
    // stored without the key.
    QCOMPARE(box(dialog, "prefixBox")->value(), prefixTicked);
    QCOMPARE(ArticleExportForm::addsPrefix(expected), prefixTicked);
    // An absent "clear_html" reads as false, so both txt forms expect an unticked box.
    QCOMPARE(box(dialog, "clearHtmlBox")->value(), expected.value("clear_html").toBool());
    click(child<QPushButton>(dialog, "submitButton"));
    QTRY_VERIFY(result->done);
    QCOMPARE(result->value, expected);
}

void TestArticleExportDialog::closingWithoutResult_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("取消") << "cancel";
    QTest::newRow("close button") << "close";
    QTest::newRow("a tap outside") << "outside";
}

void TestArticleExportDialog::closingWithoutResult()
{
    QFETCH(QString, how);
    std::shared_ptr<Outcome<std::optional<QJsonObject>>> result;
    ArticleExportDialog *dialog = open(result);
    QVERIFY(dialog);
    // Two choices are changed first, so a dialog that stored them before a submit would fail the
    // checks below.
    clickBox(box(dialog, "field_title"));
    click(child<ToggleTabs>(dialog, "exportFormat")->button("excel"));
    if (how == "cancel") {
        click(child<QPushButton>(dialog, "cancelButton"));
    } else if (how == "close") {
        click(child<QToolButton>(dialog, "dialogCloseButton"));
    } else {
        // The point must lie outside the dialog. The click goes to the widget found there, in its
        // own coordinates: one placed at (0, 600) would get (120, 100).
        QWidget *outside = m_ui->window().childAt(QPoint(120, 700));
        QVERIFY(outside);
        QTest::mouseClick(outside, Qt::LeftButton, {}, outside->mapFrom(&m_ui->window(), QPoint(120, 700)));
    }
    QTRY_VERIFY(result->done);
    // No value at all, as distinct from an empty form.
    QVERIFY(!result->value);
    QVERIFY(!globals().settings->containsKey(kForm));
    dialog = open(result);
    QVERIFY(dialog);
    QCOMPARE(dialog->form(), defaultForm());
}

// Supplies main(); the moc file has to be included after it because the Q_OBJECT class is defined
// in a source file.
QTEST_MAIN(TestArticleExportDialog)
#include "tst_article_export_dialog.moc"

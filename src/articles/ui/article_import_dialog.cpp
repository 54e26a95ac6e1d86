/*
 * Takes each source through two pages of a stacked widget: a drop area first, then categories for
 * txt or column marks for a sheet. Handlers change the state and call redraw(), which picks the
 * pages from m_source and from whether m_txtPaths and m_sheet are empty. A sheet passes through
 * dropExcel(), redrawSheet(), mark() and importExcel(); txt paths pass through dropTxt() and
 * importTxt(). The requests are coroutines, and those that use members after a wait first check a
 * QPointer to the dialog, which may have been closed meanwhile.
 */
#include "articles/ui/article_import_dialog.h"

#include "articles/article_import_requests.h"
#include "articles/excel_column_marks.h"
#include "base/json_read.h"
#include "base/local_file_part.h"
#include "common/style/bordered_box.h"
#include "common/forms/category_chips.h"
#include "common/dialogs/dialog_parts.h"
#include "common/forms/dropdown_select.h"
#include "common/forms/file_drop_area.h"
#include "common/overlay/overlay.h"
#include "common/style/tap_area.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
constexpr int kContentWidth = 630;
constexpr int kContentHeight = 570;
constexpr int kSourceCardHeight = 56;
// 64 MiB, or 67,108,864 bytes. The product is computed as int before it is widened, so a limit of
// 2048 MiB or more would need a 64-bit factor.
constexpr qint64 kMaxSheetBytes = 64 * 1024 * 1024;
// Has to equal the starting value of m_source in the header, or no source card would be selected
// when the dialog opens.
const QString kTxt = QStringLiteral("txt");
const QString kExcel = QStringLiteral("excel");

// A file URL becomes a plain path; a URL of another kind keeps its full text.
QString localPath(const QUrl &url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.toString();
}
} // namespace

ArticleImportDialog::ArticleImportDialog(QWidget *parent) : DialogLayer(parent)
{
    setObjectName(QStringLiteral("articleImportDialog"));
    QVBoxLayout *column = DialogParts::titledColumn(this, QStringLiteral("批量导入文章"),
                                                    QStringLiteral("articleImportContent"), kContentWidth, kContentHeight);
    auto *sides = new QHBoxLayout;
    sides->setSpacing(15);
    column->addLayout(sides, 1);

    auto *sourcePanel = new QWidget;
    sourcePanel->setObjectName(QStringLiteral("importSourcePanel"));
    sourcePanel->setAttribute(Qt::WA_StyledBackground);
    m_sourceColumn = new QVBoxLayout(sourcePanel);
    m_sourceColumn->setContentsMargins(10, 10, 10, 10);
    m_sourceColumn->setSpacing(10);
    // The cards are kept in a list so that redraw() can move the selection between them.
    m_sourceCards = {makeSourceCard(kTxt, QStringLiteral("从TXT文件导入")),
                     makeSourceCard(kExcel, QStringLiteral("从Excel文件导入"))};
    for (BorderedBox *card : std::as_const(m_sourceCards))
        m_sourceColumn->addWidget(card);
    m_sourceColumn->addStretch(1);
    sides->addWidget(sourcePanel, 1);

    m_sides = new QStackedWidget;
    m_sides->setObjectName(QStringLiteral("importSides"));
    // The order matters: redraw() addresses the txt steps as index 0 and the Excel steps as index
    // 1.
    m_sides->addWidget(makeTxtSteps());
    m_sides->addWidget(makeExcelSteps());
    sides->addWidget(m_sides, 2);
    redraw();
}

BorderedBox *ArticleImportDialog::makeSourceCard(const QString &type, const QString &name)
{
    auto *tap = new TapArea([this, type] { choose(type); });
    auto *layout = new QHBoxLayout(tap);
    layout->setContentsMargins(12, 0, 12, 0);
    TextLabel *label = UiHelpers::boldText(name);
    label->setObjectName(QStringLiteral("sourceName"));
    // Lets a click on the text through to the TapArea beneath; otherwise the label could take the
    // press itself.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(label, 1, Qt::AlignVCenter);
    auto *card = new BorderedBox(tap, 1.5, type == m_source);
    card->setObjectName(QStringLiteral("sourceCard"));
    // redraw() compares this property with m_source to decide which card is selected, so the card
    // needs no other link to its source.
    card->setProperty("sourceType", type);
    card->setFixedHeight(kSourceCardHeight);
    return card;
}

// Page 0 is the drop area and page 1 the categories, the order redraw() counts on. Nothing in the
// dialog removes a path, so after the first one the category page stays.
QWidget *ArticleImportDialog::makeTxtSteps()
{
    m_txtSteps = new QStackedWidget;
    m_txtDrop = new FileDropArea({
        .text = QStringLiteral("将txt或包含txt的文件夹拖到这里"),
        .onDrop = [this](const QList<QUrl> &urls) { dropTxt(urls); },
    });
    m_txtDrop->setObjectName(QStringLiteral("txtDropArea"));
    m_txtSteps->addWidget(m_txtDrop);

    auto *step = new QWidget;
    step->setObjectName(QStringLiteral("txtCategoryStep"));
    auto *column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(15);
    m_txtCount = UiHelpers::boldText(QString(), {}, 2);
    m_txtCount->setObjectName(QStringLiteral("txtCount"));
    column->addWidget(m_txtCount);
    auto *chipRow = new QHBoxLayout;
    chipRow->setSpacing(8);
    TextLabel *chipLabel = DialogParts::fieldLabel(QStringLiteral("分类"), 40);
    chipLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    chipRow->addWidget(chipLabel, 0, Qt::AlignTop);
    // A change replaces m_categories as a whole. importTxt() later reads the "cate_keys" list out
    // of it, so the object has to keep that key.
    m_chips = new CategoryChips({
        .value = m_categories,
        .onChange = [this](const QJsonObject &value) { m_categories = value; },
    });
    m_chips->setObjectName(QStringLiteral("txtCategories"));
    chipRow->addWidget(m_chips, 1);
    column->addLayout(chipRow);
    column->addStretch(1);
    QPushButton *cancel =
        DialogParts::actionButton(QStringLiteral("取消"), QStringLiteral("plain"), QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, [this] { finish(); });
    m_importTxtButton =
        DialogParts::actionButton(QStringLiteral("开始导入"), QStringLiteral("primary"), QStringLiteral("importTxtButton"));
    connect(m_importTxtButton, &QPushButton::clicked, this, &ArticleImportDialog::importTxt);
    column->addWidget(DialogParts::buttonRow({cancel, m_importTxtButton}));
    m_txtSteps->addWidget(step);
    return m_txtSteps;
}

// Page 0 is the drop area with the template link and page 1 the column cards. The cards themselves
// are not made here but in redrawSheet(), once a sheet's headers are known.
QWidget *ArticleImportDialog::makeExcelSteps()
{
    m_excelSteps = new QStackedWidget;
    m_excelDrop = new FileDropArea({
        .text = QStringLiteral("请将Excel文件拖到此处"),
        .onDrop = [this](const QList<QUrl> &urls) { dropExcel(urls); },
    });
    m_excelDrop->setObjectName(QStringLiteral("excelDropArea"));
    TextLabel *demo = UiHelpers::smallWrapText(QStringLiteral("下载EXCEL范本"), [this] { saveTemplate(); }, 1,
                                               Style::indigoAccent);
    demo->setObjectName(QStringLiteral("excelDemoLink"));
    m_excelDrop->addBelow(demo);
    m_excelSteps->addWidget(m_excelDrop);

    auto *step = new QWidget;
    step->setObjectName(QStringLiteral("excelMarkStep"));
    auto *column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_columnCount = UiHelpers::boldText(QString(), {}, 2);
    m_columnCount->setObjectName(QStringLiteral("columnCount"));
    column->addWidget(m_columnCount);
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("columnCards"));
    m_columnList = new QVBoxLayout(list);
    m_columnList->setContentsMargins(0, 0, 8, 0);
    m_columnList->setSpacing(10);
    // This stretch has to remain the last item: redrawSheet() inserts the cards before it and,
    // when clearing, stops at it.
    m_columnList->addStretch(1);
    QScrollArea *scroll = UiHelpers::verticalScroll(list);
    scroll->setObjectName(QStringLiteral("columnList"));
    column->addWidget(scroll, 1);
    QPushButton *start = DialogParts::actionButton(QStringLiteral("开始导入"), QStringLiteral("primary"),
                                                   QStringLiteral("importExcelButton"));
    connect(start, &QPushButton::clicked, this, &ArticleImportDialog::importExcel);
    column->addWidget(DialogParts::buttonRow({start}));
    m_excelSteps->addWidget(step);
    return m_excelSteps;
}

// Changes only which side is shown. The paths, categories, sheet and marks are left alone, so
// switching back finds them as they were.
void ArticleImportDialog::choose(const QString &source)
{
    m_source = source;
    redraw();
}

void ArticleImportDialog::dropTxt(const QList<QUrl> &urls)
{
    showStatusToast(QStringLiteral("正在导入txt"));
    // Paths are added to those of earlier drops: two files and then three more make five. Native
    // separators turn C:/a/b.txt into C:\a\b.txt on Windows.
    for (const QUrl &url : urls)
        m_txtPaths.append(QDir::toNativeSeparators(localPath(url)));
    dismissStatusToast();
    redraw();
}

QJsonValue ArticleImportDialog::resultWithoutSave() const
{
    // A txt import already sent may still create articles: the list reloads either way.
    return m_importingTxt ? QJsonValue(true) : QJsonValue(QJsonValue::Undefined);
}

QCoro::Task<> ArticleImportDialog::importTxt()
{
    QPointer self(this);
    // A second press while the back-end reads a large folder would import every article twice.
    if (m_importingTxt)
        co_return;
    // No wait lies between the check above and this line, so two presses on the same thread cannot
    // both get past it.
    m_importingTxt = true;
    m_importTxtButton->setEnabled(false);
    // These copies live in the coroutine's frame: they outlast the dialog, and paths dropped
    // during the wait do not change what was sent.
    const QStringList paths = m_txtPaths;
    const QStringList keys = JsonRead::textList(m_categories.value(QStringLiteral("cate_keys")));
    const BackendReply reply = co_await importTxtArticles(paths, keys);
    // Done only when the back-end has nothing to say about it; what it says is told even when
    // the dialog was closed meanwhile.
    const bool done = reply.ok() && reply.msg().isEmpty();
    if (!done)
        showInfoToast(reply.msg());
    if (!self)
        co_return;
    // From here the dialog is known to exist. After a failure the button works again and the paths
    // and categories are still there, so the person can simply press once more.
    m_importingTxt = false;
    m_importTxtButton->setEnabled(true);
    if (done)
        finish(true);
}

// Checks the drop before anything is sent: one file, a known suffix, readable content. Then it
// uploads the file and asks for its header. The members are written only after both replies are
// good, so a failure on the way leaves the earlier state whole. The list is taken by value because
// a reference parameter of a coroutine may dangle after the first wait.
QCoro::Task<> ArticleImportDialog::dropExcel(QList<QUrl> urls)
{
    QPointer self(this);
    if (urls.size() > 1) {
        showErrorToast(QStringLiteral("每次最多只能导入一个文件"));
        co_return;
    }
    if (urls.isEmpty())
        co_return;
    const QString path = localPath(urls.first());
    const QString wrongFile = QStringLiteral("请拖入正确的Excel文件，确保文件后缀为.xlsx。");
    // Case is ignored, so "A.XLSX" and "a.csv" both pass. The suffix alone also selects the media
    // type sent with the file.
    const bool csv = path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
    if (!csv && !path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) {
        showErrorToast(wrongFile);
        co_return;
    }
    const QByteArray mediaType = csv ? QByteArrayLiteral("text/csv")
                                     : QByteArrayLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    std::optional<FilePart> file = readLocalFilePart(path, mediaType, kMaxSheetBytes);
    if (!file) {
        // A folder, an empty or unreadable file: nothing is sent.
        showErrorToast(wrongFile);
        co_return;
    }
    showStatusToastFor(this, QStringLiteral("载入Excel文件"));
    // The part is moved because it may hold up to 64 MiB; it must not be read after this line.
    const BackendReply uploaded = co_await uploadFile(std::move(*file));
    if (!self)
        co_return;
    if (!uploaded.ok()) {
        showErrorToast(uploaded.msg());
        co_return;
    }
    showStatusToastFor(this, QStringLiteral("解析Excel文件"));
    // From here on the sheet is known by the "file" text of the upload's reply, not by its local
    // path. Both readExcelHead() and importExcelArticles() are given this text.
    const QString stored = uploaded.text(QStringLiteral("file"));
    const BackendReply head = co_await readExcelHead(stored);
    if (!self)
        co_return;
    if (!head.ok()) {
        showErrorToast(head.msg());
        co_return;
    }
    const QJsonObject sheet = head.object(QStringLiteral("excel"));
    const QStringList headers = JsonRead::textList(sheet.value(QStringLiteral("head")));
    if (headers.isEmpty()) {
        // A marking step without columns could never be imported: another file is needed.
        showErrorToast(QStringLiteral("表格中没有可导入的列"));
        co_return;
    }
    dismissStatusToast();
    // The file, the sheet and the marks describe the same upload and are replaced together, with
    // no wait between them. Marks and headers are matched by column index, so replacing one
    // without the other would put marks on the wrong columns.
    m_storedFile = stored;
    m_sheet = sheet;
    m_marks = ExcelColumnMarks::automatic(headers);
    // The cards are built first; redraw() then turns to their page because m_sheet is no longer
    // empty.
    redrawSheet();
    redraw();
}

// The dropdown reports its value as text; text that is not a whole number counts as unmarked.
void ArticleImportDialog::mark(int column, const QString &value)
{
    bool known = false;
    const int chosen = value.toInt(&known);
    const std::optional<QList<int>> marks =
        ExcelColumnMarks::choose(m_marks, column, known ? chosen : ExcelColumnMarks::unmarked);
    // When choose() gives no marks, the other columns stay as they are and only this one is
    // cleared. If column 0 holds a field and column 2 asks for the same one, column 0 keeps it and
    // column 2 ends up unmarked.
    if (marks) {
        m_marks = *marks;
    } else {
        showErrorToast(QStringLiteral("字段标记重复"));
        if (column >= 0 && column < m_marks.size())
            m_marks[column] = ExcelColumnMarks::unmarked;
    }
    // The dropdowns are set again from m_marks because a refused one still shows what was picked.
    // The double bound keeps the loop within the shorter list.
    for (int i = 0; i < m_markSelects.size() && i < m_marks.size(); ++i)
        m_markSelects.at(i)->setSelectedValue(QString::number(m_marks.at(i)));
}

QCoro::Task<> ArticleImportDialog::importExcel()
{
    QPointer self(this);
    // The check comes before any request: missingMark() returns the message to show, or nothing
    // when the marks are complete.
    if (const std::optional<QString> missing = ExcelColumnMarks::missingMark(m_marks)) {
        showErrorToast(*missing);
        co_return;
    }
    showStatusToastFor(this, QStringLiteral("正在导入文章"));
    const QString file = m_storedFile;
    const QList<int> marks = m_marks;
    const BackendReply reply = co_await importExcelArticles(file, marks);
    if (!self)
        co_return;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        // The dialog stays open with its sheet and marks, so the import can be tried again without
        // a new upload.
        co_return;
    }
    dismissStatusToast();
    finish(true);
}

// Needs no QPointer, since nothing after the wait uses a member of the dialog.
QCoro::Task<> ArticleImportDialog::saveTemplate()
{
    showStatusToastFor(this);
    const BackendReply reply = co_await saveArticleExcelDemo();
    // Told even when the dialog has closed meanwhile: the template was saved or not.
    if (reply.ok())
        showSuccessToast(QStringLiteral("已保存至 ") + reply.text(QStringLiteral("excel_path")), 10000);
    else
        showInfoToast(reply.msg());
}

void ArticleImportDialog::redrawSheet()
{
    // Stops at one item, the closing stretch. takeAt() hands over the layout item, which has to be
    // deleted here, but not the card it held; the card goes by deleteLater(), so an event it is
    // still handling can finish.
    while (m_columnList->count() > 1) {
        QLayoutItem *item = m_columnList->takeAt(0);
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // The old dropdowns are going away with their cards. Leaving their pointers here would let
    // mark() write to deleted widgets.
    m_markSelects.clear();
    const QStringList headers = JsonRead::textList(m_sheet.value(QStringLiteral("head")));
    const QJsonArray examples = JsonRead::array(m_sheet.value(QStringLiteral("example")));
    m_columnCount->setText(QStringLiteral("共发现") + QString::number(headers.size()) +
                           QStringLiteral("个字段，请标记以下数据："));
    const QJsonArray choices = ExcelColumnMarks::choices();
    for (int i = 0; i < headers.size(); ++i) {
        auto *content = new QWidget;
        auto *cardColumn = new QVBoxLayout(content);
        cardColumn->setContentsMargins(12, 10, 12, 10);
        cardColumn->setSpacing(6);
        TextLabel *header = UiHelpers::boldText(headers.at(i));
        header->setObjectName(QStringLiteral("columnHeader"));
        cardColumn->addWidget(header);
        // There may be fewer examples than headers. With three headers and two examples the third
        // card says "暂无", while an example that is present but empty shows nothing after "示例：".
        const QString example = i < examples.size() ? JsonRead::text(examples.at(i)) : QString();
        TextLabel *sample = UiHelpers::smallWrapText(
            QStringLiteral("示例：") + (i < examples.size() ? example : QStringLiteral("暂无")), {}, 3);
        sample->setObjectName(QStringLiteral("columnExample"));
        cardColumn->addWidget(sample);
        // The index is captured by value, so each dropdown reports its own column to mark(). A
        // column beyond the end of m_marks starts unmarked.
        auto *select = new DropdownSelect({
            .hint = QStringLiteral("请标记当前字段"),
            .selectedValue = QString::number(m_marks.value(i, ExcelColumnMarks::unmarked)),
            .entries = choices,
            .onChange = [this, i](const QString &value) { mark(i, value); },
        });
        select->setObjectName(QStringLiteral("columnMark"));
        cardColumn->addWidget(select);
        m_markSelects.append(select);
        auto *card = new BorderedBox(content, 1);
        card->setObjectName(QStringLiteral("columnCard"));
        // The last index is the stretch's, so cards keep the order of the headers: the first goes
        // in at 0 (count 1), the second at 1 (count 2).
        m_columnList->insertWidget(m_columnList->count() - 1, card);
    }
}

// Sets both sides, the hidden one too, from the state alone. It can therefore be called after any
// change, and switching the source needs no further work.
void ArticleImportDialog::redraw()
{
    for (BorderedBox *card : std::as_const(m_sourceCards))
        card->setSelected(card->property("sourceType").toString() == m_source);
    m_sides->setCurrentIndex(m_source == kExcel ? 1 : 0);
    m_txtSteps->setCurrentIndex(m_txtPaths.isEmpty() ? 0 : 1);
    m_txtCount->setText(QStringLiteral("即将导入") + QString::number(m_txtPaths.size()) +
                        QStringLiteral("篇文章，请给这些文章设置分类："));
    m_excelSteps->setCurrentIndex(m_sheet.isEmpty() ? 0 : 1);
}

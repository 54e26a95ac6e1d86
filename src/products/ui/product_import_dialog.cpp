/*
 * Two source cards switch between a list of websites and a drop area for one CSV file. The
 * constructor builds the widgets, draws them once and starts open(), which requests the websites
 * and the import logs together and then lets the poll repeat the log request. The replies land in
 * m_websites and m_logs, and the rows are drawn from these two, whether a row is bound while
 * scrolling or refreshed in place. The requests are coroutines that can outlive the dialog, so
 * each holds a QPointer and checks it before it touches a member after a wait.
 */
#include "products/ui/product_import_dialog.h"

#include "base/json_read.h"
#include "base/list_rows.h"
#include "common/dialogs/alert_dialog.h"
#include "common/style/bordered_box.h"
#include "common/dialogs/common_actions.h"
#include "common/dialogs/dialog_parts.h"
#include "common/lists/empty_state_view.h"
#include "common/forms/file_drop_filter.h"
#include "common/overlay/first_loads.h"
#include "common/pictures/icons.h"
#include "common/lists/recycled_card_grid.h"
#include "common/overlay/overlay.h"
#include "common/style/tap_area.h"
#include "common/overlay/task_spinner.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "products/product_requests.h"
#include "products/product_texts.h"
#include "products/ui/product_icons.h"
#include "products/ui/refresh_poll.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The states of the websites that can take products: running and stopped.
const QList<qint64> kPublishableStates{1, 2};
constexpr int kContentWidth = 630;
constexpr int kContentHeight = 570;
constexpr int kSourceCardHeight = 60;
constexpr int kRowHeight = 90;
constexpr int kRowSpacing = 8;
// Wider than the dialog: one row of the list per website.
constexpr int kRowMaxWidth = 4 * kContentWidth;
constexpr int kDropIconSize = 48;
constexpr qreal kChosenBorder = 1.8;
constexpr qreal kPlainBorder = 0.5;
// The largest CSV file sent; a bigger one is refused before anything is read into memory.
constexpr qint64 kMaxCsvBytes = 64 * 1024 * 1024;
// Both strings are values of m_source, which the header starts as "web". If that start value and
// kWeb differed, neither source card would be framed as chosen when the dialog opens.
const QString kWeb = QStringLiteral("web");
const QString kCsv = QStringLiteral("csv");
} // namespace

// m_websites is made in the initialiser list because the card grid below needs it. The drawing
// calls at the end reach into the pages, the rows and the drop area, and open() uses m_poll, so
// they have to stay after everything is built.
ProductImportDialog::ProductImportDialog(QWidget *parent)
    : DialogLayer(parent), m_websites(new ListRows(SelectionState::DisplayRule::Servers, this))
{
    setObjectName(QStringLiteral("productImportDialog"));
    QVBoxLayout *column = DialogParts::titledColumn(this, QStringLiteral("批量导入商品"),
                                                    QStringLiteral("productImportContent"), kContentWidth,
                                                    kContentHeight);
    auto *panes = new QHBoxLayout;
    panes->setSpacing(20);
    column->addLayout(panes, 1);

    auto *sources = new QWidget;
    sources->setObjectName(QStringLiteral("importSourcePanel"));
    sources->setAttribute(Qt::WA_StyledBackground);
    auto *sourceColumn = new QVBoxLayout(sources);
    sourceColumn->setContentsMargins(8, 8, 8, 8);
    sourceColumn->setSpacing(8);
    // This stretch stays the last item of the column: it pushes the cards to the top, and
    // redrawSources() removes only what lies above it.
    sourceColumn->addStretch(1);
    m_sourceColumn = sourceColumn;
    panes->addWidget(sources, 1);

    m_pages = new QStackedWidget;
    m_pages->setObjectName(QStringLiteral("importSourcePages"));
    auto *webPage = new QWidget;
    auto *webLayout = new QVBoxLayout(webPage);
    webLayout->setContentsMargins(0, 0, 0, 0);
    m_noWebsites = new EmptyStateView(QStringLiteral("暂无网站，请先添加网站。"));
    m_noWebsites->setObjectName(QStringLiteral("noWebsitesView"));
    webLayout->addWidget(m_noWebsites);
    auto *rows = new QWidget;
    rows->setObjectName(QStringLiteral("importRows"));
    auto *rowList = new QVBoxLayout(rows);
    rowList->setContentsMargins(0, 0, 6, 0);
    // The grid asks makeRow() for a blank row and bindRow() to fill it for a position in
    // m_websites, so nothing specific to one website may be set in makeRow().
    m_rowCards = new RecycledCardGrid(
        m_websites, {
                        .metrics = {.maxTileWidth = kRowMaxWidth, .tileHeight = kRowHeight, .spacing = kRowSpacing},
                        .makeCard = [this] { return makeRow(); },
                        .bind = [this](QWidget *row, int at) { bindRow(row, at); },
                    });
    m_rowCards->setObjectName(QStringLiteral("importRowCards"));
    rowList->addWidget(m_rowCards);
    rowList->addStretch(1);
    m_rowScroll = UiHelpers::verticalScroll(rows);
    m_rowScroll->setObjectName(QStringLiteral("importRowScroll"));
    // The scroll area wraps the widget that already holds the grid, so it exists only now and is
    // handed to the grid afterwards.
    m_rowCards->setScrollArea(m_rowScroll);
    webLayout->addWidget(m_rowScroll);
    // The order of these two pages carries meaning: redraw() picks index 0 for the websites and 1
    // for the drop area.
    m_pages->addWidget(webPage);
    m_pages->addWidget(makeDropArea());
    panes->addWidget(m_pages, 2);

    // Each refresh of the poll goes through refreshLogs(). It does not tick yet; open() starts it
    // after the first replies.
    m_poll = new RefreshPoll([this] { return refreshLogs(); }, this);
    // No tick may come between the close and the layer's end.
    connect(this, &DialogLayer::finished, m_poll, &RefreshPoll::stop);

    redrawSources();
    redraw();
    open();
}

ProductImportDialog::~ProductImportDialog() = default;

// The frame is fixed when the card is made, from m_source at that moment: with "web" chosen, the
// "web" card gets a width of 1.8 and the "csv" card 0.5. A later choice therefore needs new cards.
QWidget *ProductImportDialog::makeSourceCard(const QString &type, const QString &name)
{
    auto *tap = new TapArea([this, type] { choose(type); });
    auto *layout = new QHBoxLayout(tap);
    layout->setContentsMargins(12, 0, 12, 0);
    TextLabel *label = UiHelpers::boldText(name);
    label->setObjectName(QStringLiteral("sourceName"));
    layout->addWidget(label, 1, Qt::AlignVCenter);
    const bool chosen = type == m_source;
    auto *card = new BorderedBox(tap, chosen ? kChosenBorder : kPlainBorder, chosen);
    card->setObjectName(QStringLiteral("sourceCard"));
    card->setProperty("sourceType", type);
    card->setFixedHeight(kSourceCardHeight);
    return card;
}

void ProductImportDialog::redrawSources()
{
    // Two cards whose frames change with the choice: built anew.
    while (m_sourceColumn->count() > 1) {
        // takeAt() only unlinks the item and hands it over, so the item is deleted here and its
        // widget separately. From three items (two cards and the stretch) the loop runs twice and
        // leaves the stretch; on the first call it does not run.
        QLayoutItem *item = m_sourceColumn->takeAt(0);
        if (QWidget *widget = item->widget()) {
            widget->hide();
            // The tap that led here comes from one of these cards, whose handler is still running,
            // so the card may only be destroyed once control is back in the event loop. Hiding it
            // first keeps the old card from showing beside the new one until then.
            widget->deleteLater();
        }
        delete item;
    }
    m_sourceColumn->insertWidget(0, makeSourceCard(kWeb, QStringLiteral("从网站导入")));
    m_sourceColumn->insertWidget(1, makeSourceCard(kCsv, QStringLiteral("从CSV文件导入")));
}

QWidget *ProductImportDialog::makeDropArea()
{
    m_dropArea = new QWidget;
    m_dropArea->setObjectName(QStringLiteral("csvDropArea"));
    auto *layout = new QVBoxLayout(m_dropArea);
    layout->addStretch(1);
    m_dropIcon = new QLabel;
    m_dropIcon->setObjectName(QStringLiteral("csvDropIcon"));
    m_dropIcon->setFixedSize(kDropIconSize, kDropIconSize);
    layout->addWidget(m_dropIcon, 0, Qt::AlignHCenter);
    m_dropText = UiHelpers::plainText(QStringLiteral("请将CSV文件拖到此处"), {}, 1);
    m_dropText->setObjectName(QStringLiteral("csvDropText"));
    m_dropText->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_dropText, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    // The filter reports the drag state for the colours and the dropped addresses for the import;
    // m_dragging is changed nowhere else.
    new FileDropFilter(
        m_dropArea,
        [this](bool dragging) {
            m_dragging = dragging;
            showDragging();
        },
        [this](const QList<QUrl> &urls) { dropFiles(urls); });
    // The icon label has no picture until this first call, which also gives the text its resting
    // colour.
    showDragging();
    return m_dropArea;
}

// Started from the constructor and not awaited there, so the dialog can appear while the requests
// run. The first loads are waited for together.
QCoro::Task<> ProductImportDialog::open()
{
    QPointer self(this);
    showStatusToast();
    std::vector<QCoro::Task<BackendReply>> loads;
    loads.push_back(loadWebsites());
    loads.push_back(m_poll->refreshNow(false));
    co_await awaitFirstLoads(this, std::move(loads));
    // Closing the dialog stops the poll, but that may happen before this point. Without the check
    // for a finished dialog, start() would set the poll ticking again on a layer that is going
    // away.
    if (!self || isFinished())
        co_return;
    redraw();
    m_poll->start();
}

// The reply is returned even when it failed or the dialog is gone, because open() hands this task
// on to be awaited with the other load. A failed reply leaves the rows as they were.
QCoro::Task<BackendReply> ProductImportDialog::loadWebsites()
{
    QPointer self(this);
    BackendReply reply = co_await searchPublishableSites(kPublishableStates);
    if (self && reply.ok()) {
        m_websites->resetTo(ListRows::recordsOf(reply.records(QStringLiteral("web_list"))));
        redraw();
    }
    co_return reply;
}

// Serves both the first load and every later tick. After a failed reply the previous logs stay, so
// a short outage does not uncover rows whose import is still running.
QCoro::Task<BackendReply> ProductImportDialog::refreshLogs()
{
    QPointer self(this);
    BackendReply reply = co_await searchImportLogs();
    if (self && reply.ok()) {
        // No import running may come as an empty list instead of an empty map.
        m_logs = JsonRead::object(reply.value(QStringLiteral("log_list")));
        showLogs();
    }
    co_return reply;
}

// The cards are rebuilt to move the thick frame, then redraw() turns the page. Nothing is
// requested again, as both pages keep their contents.
void ProductImportDialog::choose(const QString &source)
{
    m_source = source;
    redrawSources();
    redraw();
}

// Builds a blank row of two layers: the card with title, domains and import button, and above it a
// cover with stop button, spinner and message. bindRow() and showLog() find the labels and the
// cover by object name and use the result unchecked, so a name changed here has to be changed
// there too.
QWidget *ProductImportDialog::makeRow()
{
    // Every button acts on the website the row shows when it is pressed.
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("importRow"));
    QPointer<QWidget> shown(row);
    const auto idNow = [this, shown] { return shown ? m_rowCards->keyOf(shown) : qint64(0); };
    auto *stack = new QStackedLayout(row);
    stack->setStackingMode(QStackedLayout::StackAll);

    auto *content = new QWidget;
    auto *line = new QHBoxLayout(content);
    line->setContentsMargins(12, 10, 8, 10);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(5);
    TextLabel *title = UiHelpers::boldText(QString());
    title->setObjectName(QStringLiteral("websiteTitle"));
    texts->addWidget(title);
    TextLabel *domains = UiHelpers::smallWrapText(QString(), {}, 4);
    domains->setObjectName(QStringLiteral("websiteDomains"));
    texts->addWidget(domains);
    texts->addStretch(1);
    line->addLayout(texts, 1);
    QToolButton *import = UiHelpers::smallIconButton(productIcon(QStringLiteral("import"), Style::indigoAccent),
                                                     [this, idNow] { importWebsite(idNow()); },
                                                     QStringLiteral("导入所有商品"), 28, 20);
    import->setObjectName(QStringLiteral("importWebsiteButton"));
    line->addWidget(import, 0, Qt::AlignTop);
    auto *card = new BorderedBox(content, kPlainBorder);
    stack->addWidget(card);

    auto *cover = new QWidget;
    cover->setObjectName(QStringLiteral("importCover"));
    cover->setAttribute(Qt::WA_StyledBackground);
    auto *coverLayout = new QVBoxLayout(cover);
    coverLayout->setContentsMargins(5, 5, 5, 5);
    coverLayout->setSpacing(0);
    QToolButton *stop = UiHelpers::smallIconButton(commonIcon(QStringLiteral("close"), Qt::white),
                                                   [this, idNow] { stopImport(idNow()); }, QString(), 18, 12);
    stop->setObjectName(QStringLiteral("importStopButton"));
    coverLayout->addWidget(stop, 0, Qt::AlignRight);
    coverLayout->addStretch(1);
    coverLayout->addWidget(new TaskSpinner(24), 0, Qt::AlignHCenter);
    coverLayout->addSpacing(10);
    TextLabel *message = UiHelpers::smallWrapText(QString(), {}, 4, Qt::white);
    message->setObjectName(QStringLiteral("importMessage"));
    message->setAlignment(Qt::AlignCenter);
    coverLayout->addWidget(message);
    coverLayout->addStretch(1);
    stack->addWidget(cover);
    // The card was added first and is the stack's current widget, so the cover has to be raised to
    // lie over it and keep the import button out of reach while an import runs. It starts hidden
    // until showLog() finds a log.
    cover->raise();
    cover->hide();
    return row;
}

// A row may have shown another website before, so title, domains and cover are each set on every
// bind, even to empty text; whatever was skipped would still show the previous website.
void ProductImportDialog::bindRow(QWidget *row, int at)
{
    const QJsonObject &website = m_websites->at(at);
    const qint64 id = m_websites->keyAt(at);
    row->findChild<TextLabel *>(QStringLiteral("websiteTitle"))
        ->setText(JsonRead::text(website.value(QStringLiteral("title"))));
    row->findChild<TextLabel *>(QStringLiteral("websiteDomains"))->setText(ProductTexts::domainsLine(website));
    showLog(row, id);
}

// An import counts as running when m_logs has an object under the website's id written as decimal
// text: for id 7 the key is "7". A missing key gives an undefined value, which is no object and
// yields an empty message, so the cover goes away.
void ProductImportDialog::showLog(QWidget *row, qint64 id)
{
    const QJsonValue log = m_logs.value(QString::number(id));
    const bool running = log.isObject();
    row->findChild<TextLabel *>(QStringLiteral("importMessage"))
        ->setText(JsonRead::text(log.toObject().value(QStringLiteral("msg"))));
    auto *cover = row->findChild<QWidget *>(QStringLiteral("importCover"));
    // The cover is touched only when its state is wrong: hidden while running, or shown while not.
    // isHidden() tells the cover's own flag, whereas isVisible() would also be false when the
    // whole page is hidden.
    if (cover->isHidden() == running)
        cover->setVisible(running);
}

// Brings the widgets in line with m_source, m_websites and m_logs, and can be called at any time
// after construction. The empty view and the row list share one layout, so exactly one of them is
// shown. Before the first reply there are no websites, so the empty view is up.
void ProductImportDialog::redraw()
{
    m_pages->setCurrentIndex(m_source == kCsv ? 1 : 0);
    const bool none = m_websites->isEmpty();
    m_noWebsites->setVisible(none);
    m_rowScroll->setVisible(!none);
    showLogs();
}

void ProductImportDialog::showLogs()
{
    // Only the rows that have a card show anything; the others show their log when bound.
    for (QWidget *row : m_rowCards->cards())
        showLog(row, m_rowCards->keyOf(row));
}

void ProductImportDialog::showDragging()
{
    // The colour is part of the picture, so a change of drag state needs a new pixmap and not just
    // a style change.
    m_dropIcon->setPixmap(productIcon(QStringLiteral("file"), m_dragging ? Style::text87 : Style::grey)
                              .pixmap(kDropIconSize, kDropIconSize));
    m_dropText->setColor(m_dragging ? Style::indigoAccent : Style::grey);
}

// Asks first, then adds the import task. The row's cover does not come from here: it appears when
// a later log refresh reports the task.
QCoro::Task<> ProductImportDialog::importWebsite(qint64 id)
{
    QPointer self(this);
    // A second press while an import is being added would import the website twice.
    if (m_importing)
        co_return;
    // The id was read from the row at the press; if the list has no record for it, there is
    // nothing to name in the question and nothing is sent.
    const QJsonObject website = m_websites->record(id);
    if (website.isEmpty())
        co_return;
    ConfirmDialogOptions options{
        .title = QStringLiteral("导入商品"),
        .message = QStringLiteral("即将从") + JsonRead::text(website.value(QStringLiteral("title"))) +
                   QStringLiteral("导入商品。"),
        .onConfirm = [](AlertDialog *alert) { alert->finish(true); },
    };
    const QJsonValue confirmed = co_await showConfirmDialog(this, std::move(options));
    // m_importing is looked at again because it is set only after the confirmation: another
    // question could have been answered and its request started while this one was open.
    if (!self || confirmed != QJsonValue(true) || m_importing)
        co_return;
    // From here until the reply the flag blocks imports of every website, not just this one. It is
    // cleared after success and failure alike, otherwise the buttons would stay dead.
    m_importing = true;
    showStatusToast();
    const QList<qint64> webList{id};
    const BackendReply reply = co_await addProductTask(QStringLiteral("import"), webList);
    if (reply.ok())
        showSuccessToast(QStringLiteral("已成功加入发布任务"));
    else
        showErrorToast(reply.msg());
    if (!self)
        co_return;
    m_importing = false;
    redraw();
}

// m_stopping is one flag for all rows, so while one stop request is under way a press on another
// row's stop button does nothing.
QCoro::Task<> ProductImportDialog::stopImport(qint64 id)
{
    QPointer self(this);
    if (m_stopping)
        co_return;
    m_stopping = true;
    // The row knows the website's id, but the request needs the task's id, which is inside the
    // log. With m_logs {"7": {"id": 42}}, stopImport(7) closes task 42. It is read before the
    // wait, since a refresh may replace m_logs meanwhile.
    const qint64 cronId = JsonRead::integer(m_logs.value(QString::number(id)).toObject().value(QStringLiteral("id")), 0);
    showStatusToast();
    const BackendReply reply = co_await closeProductTask(cronId);
    dismissStatusToast();
    // The cover stays until a later refresh no longer reports the task; a refusal says why.
    if (!reply.ok())
        showErrorToast(reply.msg());
    if (!self)
        co_return;
    m_stopping = false;
}

// The checks run from cheap to costly, and each ends the call with its own message, except an
// empty drop, which ends silently. Only a file that passes them is read.
QCoro::Task<> ProductImportDialog::dropFiles(QList<QUrl> urls)
{
    QPointer self(this);
    if (urls.size() > 1) {
        showErrorToast(QStringLiteral("每次最多只能导入一个文件"));
        co_return;
    }
    if (urls.isEmpty())
        co_return;
    showStatusToast();
    // toLocalFile() gives an empty string for an address that is no local file, so such a drop
    // ends at the suffix check below. That check respects case.
    const QString path = urls.first().toLocalFile();
    if (!path.endsWith(QStringLiteral(".csv"))) {
        showErrorToast(QStringLiteral("文件格式不正确，请确定文件后缀为.csv。"));
        co_return;
    }
    const QFileInfo info(path);
    QFile file(path);
    // The order counts: folders and files above 64 * 1024 * 1024 = 67108864 bytes are turned away
    // before open() is tried. A file of exactly that size still passes.
    if (!info.isFile() || info.size() > kMaxCsvBytes || !file.open(QIODevice::ReadOnly)) {
        showInfoToast(QStringLiteral("无法读取该文件，请确认它是一个可读的CSV文件。"));
        co_return;
    }
    FilePart part{.fileName = info.fileName(), .mediaType = QByteArrayLiteral("text/csv"), .bytes = file.readAll()};
    // The QFile lives in the coroutine until its end, so without this the file would stay open for
    // the whole upload.
    file.close();
    const BackendReply reply = co_await importProductsCsv(std::move(part));
    // Told even when the dialog was closed meanwhile: the file was imported or not.
    if (reply.ok())
        showSuccessToast(reply.msg());
    else
        showInfoToast(reply.msg());
    if (!self)
        co_return;
}

/*
 * Shows one website's folders as a path bar, a header row and a table, filled from the back-end's
 * answers. Folder changes, whether from a double click, the path bar or the refresh action, go
 * through loadFolder(), which sets m_path before the request and m_files only after a good reply.
 * redraw() turns m_files into table rows, and rebuildPathBar() turns m_path and m_root into
 * buttons. fitColumns() keeps the header cells and the table columns in the same proportions at
 * each resize. The coroutines hold a QPointer to the page, because the page can be destroyed while
 * they wait.
 */
#include "sites/ui/website_files_page.h"

#include "frame/page_frame.h"
#include "base/json_read.h"
#include "common/dialogs/common_actions.h"
#include "common/dialogs/dialog_launcher.h"
#include "common/lists/empty_state_view.h"
#include "common/overlay/overlay.h"
#include "common/style/tap_area.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "sites/server_site_requests.h"
#include "sites/site_folder_path.h"
#include "sites/ui/batch_icons.h"
#include "sites/website_card_state.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace {
constexpr int kRowHeight = 40;
// The columns' shares of the width: name, time of change, size.
constexpr int kShares[] = {3, 2, 1};
// The sum of kShares (3 + 2 + 1). fitColumns() divides by it, so the two have to change together.
constexpr int kShareTotal = 6;

// The pixmap is requested at the label's own fixed size, so nothing has to be scaled or cropped.
// The label has no parent yet; the caller has to place it.
QLabel *iconLabel(const QString &name, const QColor &color, int size = 18)
{
    auto *label = new QLabel;
    label->setPixmap(batchIcon(name, color).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

// The header row over the listing: one cell per column, sized with the listing's columns.
QWidget *headerRow(QList<QWidget *> &cells)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("filesHeader"));
    row->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(0);
    const QStringList titles{QStringLiteral("文件名"), QStringLiteral("修改时间"), QStringLiteral("大小")};
    // The order matters: cells[i] belongs to table column i. The stretch factors only shape the
    // first layout, as fitColumns() later gives each cell a fixed width through this list.
    for (int i = 0; i < 3; ++i) {
        auto *cell = new QWidget;
        auto *cellLayout = new QHBoxLayout(cell);
        cellLayout->setContentsMargins(10, 0, 0, 0);
        cellLayout->addWidget(UiHelpers::boldText(titles.at(i)));
        layout->addWidget(cell, kShares[i]);
        cells.append(cell);
    }
    layout->addStretch(0);
    return row;
}
} // namespace

// m_path stays empty until the first load starts, so the page is first drawn with no entries and
// no folder of its own.
WebsiteFilesPage::WebsiteFilesPage(const QJsonObject &website, QWidget *parent)
    : QWidget(parent), m_website(website), m_root(JsonRead::text(website.value(QStringLiteral("path"))))
{
    setObjectName(QStringLiteral("websiteFilesPage"));

    // Header actions: delete, refresh, package export.
    TapArea *remove = UiHelpers::labelledTapRow(
        iconLabel(QStringLiteral("delete"), Style::redAccent), [this] { deleteWebsite(); },
        UiHelpers::plainText(QStringLiteral("删除"), {}, 1, Style::redAccent), QMargins(6, 4, 6, 4),
        QStringLiteral("删除网站"), 4);
    remove->setObjectName(QStringLiteral("deleteWebsiteButton"));
    // m_path is read at the moment of the tap, not when the page is built. The true is handed on
    // to searchHostFiles() as its refresh argument; the other calls of loadFolder() leave it
    // false.
    TapArea *refresh = UiHelpers::labelledTapRow(
        iconLabel(QStringLiteral("refresh"), Style::indigoAccent), [this] { loadFolder(m_path, true); },
        UiHelpers::plainText(QStringLiteral("刷新"), {}, 1, Style::indigoAccent), QMargins(6, 4, 6, 4),
        QStringLiteral("刷新目录"), 4);
    refresh->setObjectName(QStringLiteral("refreshButton"));
    auto *exportButton =
        new QPushButton(batchIcon(QStringLiteral("package"), Qt::white), QStringLiteral("生成站包"));
    exportButton->setObjectName(QStringLiteral("exportPackageButton"));
    exportButton->setCursor(Qt::PointingHandCursor);
    connect(exportButton, &QPushButton::clicked, this, &WebsiteFilesPage::exportPackage);

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("websiteFilesBody"));
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(6);
    m_pathBar = new QWidget;
    m_pathBar->setObjectName(QStringLiteral("pathBar"));
    m_pathLayout = new QHBoxLayout(m_pathBar);
    m_pathLayout->setContentsMargins(0, 0, 0, 0);
    m_pathLayout->setSpacing(4);
    bodyLayout->addWidget(m_pathBar);
    m_header = headerRow(m_headerCells);
    m_header->installEventFilter(this);
    bodyLayout->addWidget(m_header);

    m_empty = new EmptyStateView(QStringLiteral("当前目录没有文件"));
    m_empty->setObjectName(QStringLiteral("filesEmpty"));
    // The empty view and the table take turns in this space with the same stretch; redraw() shows
    // exactly one of them.
    bodyLayout->addWidget(m_empty, 1);
    m_table = new QTableWidget(0, 3);
    m_table->setObjectName(QStringLiteral("fileList"));
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_table->setShowGrid(false);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideMiddle);
    m_table->setIconSize(QSize(20, 20));
    // The viewport is watched rather than the table: a vertical scroll bar that appears narrows
    // the viewport while the table keeps its size.
    m_table->viewport()->installEventFilter(this);
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { openRow(row); });
    bodyLayout->addWidget(m_table, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(body, PageFrameOptions{
                                              .title = WebsiteCardState::headingOf(m_website),
                                              .actions = {remove, refresh, exportButton},
                                              .bodyPadding = QMargins(15, 10, 15, 15),
                                          }));
    // Settles which of the empty view, table and path bar are visible before the page is shown;
    // without it the empty view and the table would both be seen until the first reply.
    redraw();
    // The website's folder once the screen has been drawn.
    QTimer::singleShot(0, this, [this] { loadFolder(m_root); });
}

WebsiteFilesPage::~WebsiteFilesPage() = default;

// Refits the columns when the header or the viewport changes size. The event is passed on rather
// than swallowed, so the watched widget still handles its own resize. m_table is tested because
// the header gets this filter before the table exists.
bool WebsiteFilesPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && m_table && (watched == m_table->viewport() || watched == m_header))
        fitColumns();
    return QWidget::eventFilter(watched, event);
}

// Splits a width 3:2:1 in whole pixels. The last column takes what rounding leaves, so the three
// always add up to the total: 605 gives 302 and 201, and the last gets 605 - 503 = 102.
void WebsiteFilesPage::fitColumns()
{
    const auto widths = [](int total) {
        const int first = total * kShares[0] / kShareTotal;
        const int second = total * kShares[1] / kShareTotal;
        return std::array<int, 3>{first, second, qMax(0, total - first - second)};
    };
    // Header and viewport are measured separately, because a visible scroll bar makes the viewport
    // narrower than the header.
    const std::array<int, 3> columns = widths(m_table->viewport()->width());
    const std::array<int, 3> cells = widths(m_header->width());
    for (int i = 0; i < 3; ++i) {
        m_table->setColumnWidth(i, columns.at(std::size_t(i)));
        m_headerCells.at(i)->setFixedWidth(cells.at(std::size_t(i)));
    }
}

// path is taken by value because the coroutine outlives the call: openRow() passes a temporary,
// and a path piece passes a string held by a label that rebuildPathBar() is about to delete.
// Callers drop the returned task, and the load goes on without them.
QCoro::Task<> WebsiteFilesPage::loadFolder(QString path, bool refresh)
{
    QPointer self(this);
    m_path = path;
    rebuildPathBar();
    showStatusToast();
    // A record without a host_id reads as host 0, which is sent as it is.
    const qint64 hostId = JsonRead::integer(m_website.value(QStringLiteral("host_id")), 0);
    const BackendReply reply = co_await searchHostFiles(hostId, path, refresh);
    if (!self)
        co_return;
    if (!reply.ok()) {
        // The listing keeps the previous folder's entries; "刷新" retries the folder asked for.
        showErrorToast(reply.msg());
        co_return;
    }
    dismissStatusToast();
    m_files = reply.records(QStringLiteral("file_list"));
    redraw();
}

QCoro::Task<> WebsiteFilesPage::deleteWebsite()
{
    QPointer self(this);
    const qint64 id = JsonRead::integer(m_website.value(QStringLiteral("id")), 0);
    // deleteWebsites() takes a selection, so the single website is wrapped in one that names its
    // id alone.
    const SelectionState selection{false, {id}, {}};
    co_await deleteWebsites(this, selection);
    if (!self)
        co_return;
}

QCoro::Task<> WebsiteFilesPage::exportPackage()
{
    QPointer self(this);
    const qint64 id = JsonRead::integer(m_website.value(QStringLiteral("id")), 0);
    // The dialog's answer is dropped here, whereas WebsitesPage::exportPackage() uses it to mark
    // the website's card.
    co_await DialogLauncher::openExportPackageDialog(id);
    if (!self)
        co_return;
}

// Table row i shows m_files[i], so the row serves directly as an index. A row outside the list and
// an entry that is not a folder are ignored, which means that double-clicking a file does nothing.
void WebsiteFilesPage::openRow(int row)
{
    if (row < 0 || row >= m_files.size())
        return;
    const QJsonObject entry = m_files.at(row).toObject();
    if (!JsonRead::boolean(entry.value(QStringLiteral("is_dir")), false))
        return;
    loadFolder(SiteFolderPath::join(m_path, JsonRead::text(entry.value(QStringLiteral("name")))));
}

void WebsiteFilesPage::redraw()
{
    rebuildPathBar();
    m_empty->setVisible(m_files.isEmpty());
    m_table->setVisible(!m_files.isEmpty());
    // The row count has to be set before the items: setItem() does not insert an item into a row
    // that does not exist. The table owns its items and deletes those that are replaced or cut
    // off.
    m_table->setRowCount(int(m_files.size()));
    const QIcon folder = batchIcon(QStringLiteral("folder"), Style::indigoAccent);
    const QIcon file = batchIcon(QStringLiteral("file"), Style::grey);
    for (int row = 0; row < m_files.size(); ++row) {
        const QJsonObject entry = m_files.at(row).toObject();
        const bool isDir = JsonRead::boolean(entry.value(QStringLiteral("is_dir")), false);
        auto *name =
            new QTableWidgetItem(isDir ? folder : file, JsonRead::text(entry.value(QStringLiteral("name"))));
        auto *time = new QTableWidgetItem(JsonRead::text(entry.value(QStringLiteral("up_time"))));
        // Folders show a dash in place of a size, whatever the record holds.
        auto *size = new QTableWidgetItem(isDir ? QStringLiteral("-")
                                                : JsonRead::text(entry.value(QStringLiteral("size"))));
        m_table->setItem(row, 0, name);
        m_table->setItem(row, 1, time);
        m_table->setItem(row, 2, size);
    }
    fitColumns();
}

void WebsiteFilesPage::rebuildPathBar()
{
    // The old pieces go later: one of them may be the piece whose tap got here.
    while (QLayoutItem *item = m_pathLayout->takeAt(0)) {
        // Taking an item out of the layout does not touch its widget, which stays a child of the
        // bar. It is therefore hidden at once and deleted separately; otherwise it would still be
        // drawn among the new pieces until the event loop deletes it.
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const bool shows = SiteFolderPath::showsBar(m_path, m_root);
    m_pathBar->setVisible(shows);
    if (!shows)
        return;
    QToolButton *home = UiHelpers::smallIconButton(
        batchIcon(QStringLiteral("home"), Style::indigoAccent), [this] { loadFolder(m_root); }, QString(), 28,
        20);
    home->setObjectName(QStringLiteral("pathHome"));
    m_pathLayout->addWidget(home);
    const QList<SiteFolderPath::Piece> pieces = SiteFolderPath::pieces(m_path, m_root);
    // Each piece brings its own separator in front, so two pieces a and b after the home button
    // read as home / a / b.
    for (const SiteFolderPath::Piece &piece : pieces) {
        TextLabel *separator = UiHelpers::boldText(QStringLiteral(" / "), {}, 1, Style::grey);
        separator->setObjectName(QStringLiteral("pathSeparator"));
        m_pathLayout->addWidget(separator);
        TextLabel *label = nullptr;
        if (piece.tappable) {
            // The lambda keeps its own copy of the path, as the list of pieces is gone by the time
            // of the tap.
            const QString target = piece.path;
            label = UiHelpers::boldText(
                piece.name, [this, target] { loadFolder(target); }, 1, Style::indigoAccent);
        } else {
            label = UiHelpers::boldText(piece.name, {}, 1, Style::grey);
        }
        label->setObjectName(QStringLiteral("pathPiece"));
        m_pathLayout->addWidget(label);
    }
    // Keeps the pieces together on the left. It is a layout item without a widget, which the
    // clearing loop above allows for.
    m_pathLayout->addStretch(1);
}

/*
 * Shows a paged, searchable grid of keywords and runs actions either on the ticked ones or on the
 * single chosen one. The constructor builds the widgets, draws them once and starts the first
 * load; later pages come through fetchPage, and a settled page leads to redraw. The backend
 * actions are coroutines that report the outcome, change the grid or reload it. Handlers write the
 * shared state (m_selection, m_chosen, m_search), and redraw and bindCell copy it to the widgets.
 * The page may be deleted during a co_await, so members are touched afterwards only once a
 * QPointer check has passed.
 */
#include "writing/ui/keyword_list_page.h"

#include "base/json_read.h"
#include "base/list_rows.h"
#include "common/dialogs/alert_dialog.h"
#include "common/style/bordered_box.h"
#include "common/dialogs/common_actions.h"
#include "common/dialogs/dialog_launcher.h"
#include "common/lists/empty_state_view.h"
#include "common/forms/header_search.h"
#include "common/pictures/icons.h"
#include "common/forms/labelled_checkbox.h"
#include "common/navigation/navigation.h"
#include "common/overlay/overlay.h"
#include "common/lists/paged_tile_grid.h"
#include "common/lists/recycled_card_grid.h"
#include "common/lists/record_list.h"
#include "common/lists/selection_bar.h"
#include "common/style/tap_area.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "frame/page_frame.h"
#include "writing/keyword_lines.h"
#include "writing/ui/keyword_add_dialog.h"
#include "writing/ui/writing_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int kCellMaxWidth = 800;
constexpr int kCellHeight = 40;
// The article count's row under a keyword's name: the height of its icon and a little.
constexpr int kCountRowHeight = 15;
constexpr int kSideWidth = 280;
constexpr int kBottomBarHeight = 55;

// Gives the stored name unchanged. One name can stand for several synonyms: writeChosen splits it
// with KeywordLines::synonyms, while the cells and the side panel pass it through
// KeywordLines::shown first.
QString nameOf(const QJsonObject &keyword)
{
    return JsonRead::text(keyword.value(QStringLiteral("name")));
}
} // namespace

// Members are initialised in the order the class declares them, so m_gid can read m_group and
// m_search can copy m_typed. Moving those fields in the class would make these initialisers read
// values not yet set.
KeywordListPage::KeywordListPage(const QJsonObject &arguments, QWidget *parent)
    : QWidget(parent), m_group(JsonRead::object(arguments.value(QStringLiteral("group")))),
      m_gid(RecordList::idOf(m_group)), m_typed(JsonRead::text(arguments.value(QStringLiteral("keyword")))),
      m_search(m_typed)
{
    setObjectName(QStringLiteral("keywordListPage"));
    m_searchBox = new HeaderSearch({
        .hint = QStringLiteral("搜索关键词..."),
        .width = 270,
        .onChange = [this](const QString &text) { m_typed = text; },
        .onSearch = [this] { search(); },
    });
    m_searchBox->input()->setText(m_typed);
    QList<QWidget *> actions{m_searchBox};
    // Adding needs a library to add to: addKeywords hands m_gid to the dialog. A page opened with
    // only a search text has no group and gets no add button.
    if (!m_group.isEmpty()) {
        auto *gap = headerGap(50);
        auto *add = headerAddButton(QStringLiteral("新增"), QStringLiteral("新增关键词"), QStringLiteral("addKeywordsButton"));
        connect(add, &QPushButton::clicked, this, &KeywordListPage::addKeywords);
        actions.append(gap);
        actions.append(add);
    }

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("keywordListBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_empty = new EmptyStateView(QStringLiteral("暂无关键词"));
    m_empty->setObjectName(QStringLiteral("keywordListEmpty"));
    column->addWidget(m_empty, 1);

    // The count line, the grid and the side panel share this one parent, so redraw can swap the
    // whole list for the empty view. Both have stretch 1, and whichever is visible fills the body.
    m_listArea = new QWidget;
    m_listArea->setObjectName(QStringLiteral("keywordListArea"));
    auto *listColumn = new QVBoxLayout(m_listArea);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(8);
    m_count = UiHelpers::smallWrapText(QString(), {}, 1);
    m_count->setObjectName(QStringLiteral("keywordCount"));
    listColumn->addWidget(m_count);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    // The grid drives the page through these callbacks: fetchPage brings the rows, makeCell builds
    // a blank cell and bindCell fills it for a row. Cells are reused for other rows, so nothing
    // about a keyword may be fixed in makeCell.
    m_grid = new PagedTileGrid({
        .maxTileWidth = kCellMaxWidth,
        .tileHeight = kCellHeight,
        .spacing = 8,
        .listKey = QStringLiteral("keyword_list"),
        .fetchPage = [this](int page) { return fetchPage(page); },
        .makeCard = [this] { return makeCell(); },
        .bind = [this](QWidget *cell, int row) { bindCell(cell, row); },
    });
    m_grid->setObjectName(QStringLiteral("keywordGrid"));
    m_scroll = m_grid->placeInScroll(QStringLiteral("keywordCells"), QStringLiteral("keywordScroll"), 10);
    row->addWidget(m_scroll, 1);
    m_side = makeSidePanel();
    // Aligned to the top, the panel keeps its own height instead of being stretched along the
    // grid.
    row->addWidget(m_side, 0, Qt::AlignTop);
    listColumn->addLayout(row, 1);
    column->addWidget(m_listArea, 1);
    connect(m_grid, &PagedTileGrid::pageSettled, this, &KeywordListPage::redraw);

    const QString name = JsonRead::text(m_group.value(QStringLiteral("name")));
    // The back result starts as false and is changed through setEmptyFlag. makeBottomBar runs
    // while these options are built and sets m_selectAll, which the first redraw below needs.
    m_frame = new PageFrame(body, PageFrameOptions{
                                      .title = name.isEmpty() ? QStringLiteral("搜索结果") : name,
                                      .actions = actions,
                                      .bottomBar = makeBottomBar(),
                                      .backResult = false,
                                      .bodyPadding = QMargins(15, 10, 15, kBottomBarHeight),
                                  });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    // Both calls must stay last. redraw uses nearly every widget made above, and open() starts
    // running at once, up to its first suspension, because QCoro tasks are eager. It carries on
    // although the returned task is dropped here.
    redraw();
    open();
}

KeywordListPage::~KeywordListPage() = default;

QWidget *KeywordListPage::makeSidePanel()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("keywordSidePanel"));
    // A plain QWidget paints a style sheet background only with this attribute set.
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setFixedWidth(kSideWidth);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(15, 15, 15, 15);
    column->setSpacing(6);
    m_sideName = UiHelpers::boldText(QString(), {}, 10);
    m_sideName->setObjectName(QStringLiteral("chosenKeywordName"));
    column->addWidget(m_sideName);
    column->addSpacing(8);
    // Builds one action row of the panel. The actions below read m_chosen when tapped, not when
    // built, so the same rows serve whichever keyword is chosen at that moment.
    const auto action = [&](const QIcon &icon, const QString &text, const QString &name, UiHelpers::Action run) {
        TapArea *tap = UiHelpers::labelledTapRow(UiHelpers::iconPicture(icon), std::move(run), UiHelpers::boldText(text),
                                                 QMargins(6, 6, 6, 6), {}, 8);
        tap->setObjectName(name);
        column->addWidget(tap);
    };
    action(writingIcon(QStringLiteral("article"), Style::indigoAccent), QStringLiteral("所有文章"),
           QStringLiteral("chosenArticlesAction"), [this] { openArticles(m_chosen); });
    action(writingIcon(QStringLiteral("write"), Style::indigoAccent), QStringLiteral("写文章"),
           QStringLiteral("chosenWriteAction"), [this] { writeChosen(); });
    action(writingIcon(QStringLiteral("count"), Style::indigoAccent), QStringLiteral("统计文章数量"),
           QStringLiteral("chosenCountAction"), [this] { countChosen(); });
    action(commonIcon(QStringLiteral("delete"), Style::redAccent), QStringLiteral("删除"),
           QStringLiteral("chosenDeleteAction"), [this] { deleteChosen(); });
    return panel;
}

QWidget *KeywordListPage::makeBottomBar()
{
    // Select-all is given to m_selection as a whole rather than ticked cell by cell. redraw then
    // shows the new state in the existing cells, and cells bound later read the same state.
    auto *bar = new SelectionBar(QStringLiteral("keywordBottomBar"), [this](bool on) {
        m_selection.selectAll(on);
        redraw();
    });
    m_selectAll = bar->selectAllBox();
    bar->addAction(QStringLiteral("写文章"), Style::indigoAccent, [this] { writeSelected(); }, QStringLiteral("writeButton"),
                   {}, QStringLiteral("通过所选关键词写文章"));
    bar->addAction(QStringLiteral("统计"), Style::indigoAccent, [this] { countSelected(); }, QStringLiteral("countButton"),
                   {}, QStringLiteral("统计文章数量"));
    bar->addAction(QStringLiteral("删除"), Style::indigoAccent, [this] { deleteSelected(); },
                   QStringLiteral("deleteButton"), {}, QStringLiteral("删除所选关键词"));
    return bar;
}

QCoro::Task<> KeywordListPage::open()
{
    // The user can leave while the first page loads. The QPointer turns null when the page is
    // deleted, and the coroutine then ends without touching a member.
    QPointer self(this);
    const BackendReply reply = co_await reloadFirst(true);
    if (!self)
        co_return;
    // A failed load tells nothing about the library, so the flag stays as it was.
    if (reply.ok())
        setEmptyFlag(m_grid->total() < 1);
    redraw();
}

// Reloads from page 1 with the current m_search, so a caller that changes the search must set it
// first, as search() does. The busy overlay is put up only when asked for; callers passing false
// have none of their own left open.
QCoro::Task<BackendReply> KeywordListPage::reloadFirst(bool busy)
{
    QPointer self(this);
    if (busy)
        showStatusToastFor(this);
    const BackendReply reply = co_await m_grid->reset();
    if (!self)
        co_return reply;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
    } else {
        // Dismissed only when this call put it up, and only on success; a failure shows its error
        // toast instead.
        if (busy)
            dismissStatusToast();
        // A full list of the library tells whether it is empty now.
        if (m_search.isEmpty())
            setEmptyFlag(m_grid->total() < 1);
    }
    redraw();
    co_return reply;
}

QCoro::Task<> KeywordListPage::search()
{
    // The typed text takes effect here, before the reload, because fetchPage reads m_search.
    // Nothing of the page is used after the co_await, so no QPointer is needed.
    m_search = m_typed;
    co_await reloadFirst(true);
}

QCoro::Task<BackendReply> KeywordListPage::fetchPage(int page)
{
    // The library and the search text are copied into the coroutine before it suspends, and the
    // page object is not used after that. Reading m_search rather than m_typed keeps page 2 on the
    // same search as page 1 even if the user has typed on meanwhile.
    const qint64 gid = m_gid;
    const QString search = m_search;
    auto reply = co_await searchKeywords(gid, page, search);
    co_return reply;
}

// The one place that writes m_emptyFlag, so that isEmptyFlag() and the frame's back result cannot
// drift apart. Callers pass true when a total is below 1.
void KeywordListPage::setEmptyFlag(bool empty)
{
    m_emptyFlag = empty;
    m_frame->setBackResult(empty);
}

// Describes the target of a bulk action as it is at the time of the call. It takes m_search, not
// m_typed, so text typed but not yet searched for does not change what the action covers.
KeywordScope KeywordListPage::scope() const
{
    return {.gid = m_gid, .search = m_search, .selection = m_selection};
}

KeywordScope KeywordListPage::chosenScope(qint64 id) const
{
    // Built from a fresh SelectionState, so an action on one keyword neither reads nor changes the
    // user's ticks. For id 7 the scope holds check_ids {7} and an empty search, whatever the list
    // is filtered by.
    SelectionState one;
    one.check_ids = {id};
    return {.gid = m_gid, .search = QString(), .selection = one};
}

QCoro::Task<> KeywordListPage::addKeywords()
{
    QPointer self(this);
    co_await showDialog(new KeywordAddDialog(m_gid));
    if (!self)
        co_return;
    // However the dialog closed, the list shows what the library now holds.
    co_await reloadFirst(false);
}

QCoro::Task<> KeywordListPage::writeSelected()
{
    QPointer self(this);
    // Checked before the dialog opens, so the user does not fill in settings for nothing.
    if (m_selection.isEmpty()) {
        showInfoToast(QStringLiteral("请选择关键词"));
        co_return;
    }
    const QString title = QStringLiteral("关键词写文章");
    const std::optional<QJsonObject> settings = co_await DialogLauncher::openRewriteSettingsDialog(title);
    // No settings means there is nothing to write with, so the action ends silently and the ticks
    // stay.
    if (!self || !settings)
        co_return;
    KeywordWriting writing{
        .apiId = JsonRead::integer(settings->value(QStringLiteral("api_id")), 0),
        .script = JsonRead::text(settings->value(QStringLiteral("script"))),
        .cateKeys = JsonRead::array(settings->value(QStringLiteral("cate_keys"))),
        .publish = JsonRead::text(settings->value(QStringLiteral("publish"))),
    };
    showStatusToastFor(this, QStringLiteral("正在添加写作任务"));
    // scope() is evaluated here, after the settings dialog has closed, and so uses the selection
    // of this moment.
    const BackendReply reply = co_await writeKeywordArticles(scope(), writing);
    if (!self)
        co_return;
    if (!reply.ok()) {
        showInfoToast(reply.msg());
        co_return;
    }
    showInfoToast(QStringLiteral("已成功添加") + QString::number(reply.integer(QStringLiteral("total"))) +
                  QStringLiteral("个写作任务"));
}

QCoro::Task<> KeywordListPage::countSelected()
{
    QPointer self(this);
    if (m_selection.isEmpty()) {
        showInfoToast(QStringLiteral("请选择关键词"));
        co_return;
    }
    showStatusToastFor(this, QStringLiteral("统计文章"));
    const BackendReply reply = co_await countKeywordArticles(scope());
    if (!self)
        co_return;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    // This method's overlay is taken down before the reload, since reloadFirst(false) leaves
    // overlays alone on success. The reload is what brings the new counts into the cells.
    dismissStatusToast();
    co_await reloadFirst(false);
}

QCoro::Task<> KeywordListPage::deleteSelected()
{
    QPointer self(this);
    if (m_selection.isEmpty()) {
        showInfoToast(QStringLiteral("请选择关键词"));
        co_return;
    }
    // A copy taken before the question is asked, so that what gets deleted is what was ticked when
    // the user pressed the button, even if m_selection changes while the dialog is open.
    const SelectionState selection = m_selection;
    const QString title = QStringLiteral("删除关键词");
    const QString message = QStringLiteral("此操作无法撤销，是否确认删除选中关键词？");
    const bool confirmed = co_await askToConfirm(this, title, message);
    if (!self || !confirmed)
        co_return;
    co_await deleteSelectedConfirmed(selection);
}

// Takes the selection by value because it is needed across two suspensions: once for the request,
// and again to take the rows out of the grid after m_selection has been cleared.
QCoro::Task<> KeywordListPage::deleteSelectedConfirmed(SelectionState selection)
{
    QPointer self(this);
    showStatusToastFor(this);
    // scope() supplies the library and the search; its live selection is replaced by the confirmed
    // one.
    KeywordScope chosen = scope();
    chosen.selection = selection;
    const BackendReply reply = co_await deleteKeywords(std::move(chosen));
    if (!self)
        co_return;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    // Nothing that went stays ticked, and nothing left shows ticked that no action would take.
    m_selection = SelectionState();
    m_chosen = 0;
    // The ticks and the choice are cleared before this wait, because a redraw or a cell bound in
    // the meantime reads them. The local copy tells the grid which rows to drop.
    const bool shown = co_await m_grid->removeSelected(selection);
    if (!self)
        co_return;
    // A searched list's total says nothing of the library's.
    if (shown && m_search.isEmpty())
        setEmptyFlag(m_grid->total() < 1);
    redraw();
    if (shown)
        dismissStatusToast();
}

void KeywordListPage::openArticles(qint64 id)
{
    const QJsonObject keyword = m_grid->row(id);
    // An empty row means the id is not loaded, for example 0 when the tapped cell no longer
    // exists; there is then no title to open the route with.
    if (keyword.isEmpty())
        return;
    openRoute(QStringLiteral("/article"), QJsonObject{{QStringLiteral("title"), QString(QStringLiteral("关键词：") + nameOf(keyword))},
                                                      {QStringLiteral("keyword_id"), id}});
}

void KeywordListPage::writeChosen()
{
    const QJsonObject keyword = m_grid->row(m_chosen);
    if (keyword.isEmpty())
        return;
    // The dialog gets a list of synonyms rather than the raw name, so a keyword that holds several
    // of them arrives as several entries in the array.
    DialogLauncher::openAiWritingDialog(
        QJsonObject{{QStringLiteral("keywords"), QJsonArray::fromStringList(KeywordLines::synonyms(nameOf(keyword)))}});
}

QCoro::Task<> KeywordListPage::countChosen()
{
    QPointer self(this);
    // The id is fixed before the wait. The user may choose another keyword while the count runs,
    // and the result must still go to the one that was asked about.
    const qint64 id = m_chosen;
    if (m_grid->row(id).isEmpty())
        co_return;
    showStatusToastFor(this, QStringLiteral("统计文章"));
    const BackendReply reply = co_await countKeywordArticles(chosenScope(id));
    if (!self)
        co_return;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    // The row is read again after the wait, since the list may have changed meanwhile; a row that
    // has gone is not put back. With a reply total of 12, only "articles" becomes 12 and the
    // keyword's other fields are kept.
    QJsonObject keyword = m_grid->row(id);
    if (!keyword.isEmpty()) {
        keyword.insert(QStringLiteral("articles"), reply.integer(QStringLiteral("total")));
        m_grid->replace(id, keyword);
    }
    redraw();
    dismissStatusToast();
}

QCoro::Task<> KeywordListPage::deleteChosen()
{
    QPointer self(this);
    // The question names this keyword, so its id is held here and passed on; reading m_chosen
    // after the answer could delete a different one.
    const qint64 id = m_chosen;
    const QJsonObject keyword = m_grid->row(id);
    if (keyword.isEmpty())
        co_return;
    const QString title = QStringLiteral("删除关键词");
    const QString message = QStringLiteral("是否删除关键词「") + nameOf(keyword) + QStringLiteral("」？");
    const bool confirmed = co_await askToConfirm(this, title, message);
    if (!self || !confirmed)
        co_return;
    co_await deleteChosenConfirmed(id);
}

QCoro::Task<> KeywordListPage::deleteChosenConfirmed(qint64 id)
{
    QPointer self(this);
    showStatusToastFor(this);
    const BackendReply reply = co_await deleteKeywords(chosenScope(id));
    if (!self)
        co_return;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    m_grid->remove(id);
    // Without this a deleted keyword could stay ticked, and the next bulk action would still send
    // its id.
    m_selection.forget({id});
    // A searched list's total says nothing of the library's.
    if (m_search.isEmpty())
        setEmptyFlag(m_grid->total() < 1);
    // The choice is cleared only if it is still the deleted keyword. One chosen while the request
    // ran keeps its side panel.
    if (m_chosen == id)
        m_chosen = 0;
    redraw();
    dismissStatusToast();
}

// An id with no loaded row, such as 0, is harmless: redraw finds no row for it, sets m_chosen back
// to 0 and hides the side panel.
void KeywordListPage::choose(qint64 id)
{
    m_chosen = id;
    redraw();
}

void KeywordListPage::tick(qint64 id, bool ticked)
{
    m_selection.setTicked(id, ticked);
    // A full redraw, because one tick can also change the select-all box.
    redraw();
}

QWidget *KeywordListPage::cellOf(qint64 id) const
{
    return m_grid->tileOf(id);
}

qint64 KeywordListPage::idOfCell(const QWidget *cell) const
{
    return m_grid->cardGrid()->keyOf(cell);
}

QWidget *KeywordListPage::makeCell()
{
    // Every action goes to the keyword the cell shows when it is taken.
    auto *area = new TapArea;
    auto *cell = new BorderedBox(area, 0.5, false);
    cell->setObjectName(QStringLiteral("keywordCell"));
    // The handlers below look up the id through this guarded pointer when they fire. If the cell
    // has been deleted they get 0, and a recycled cell gives the keyword it shows now, not the one
    // it was first bound to.
    QPointer<QWidget> shown(cell);
    const auto idNow = [this, shown] { return shown ? idOfCell(shown) : qint64(0); };
    area->setTapAction([this, idNow] { choose(idNow()); });
    area->setObjectName(QStringLiteral("keywordCellTap"));
    auto *row = new QHBoxLayout(area);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(8);
    auto *tickBox = new LabelledCheckbox(
        {.onChange = [this, idNow](bool on) { tick(idNow(), on); }, .followsEveryUpdate = true});
    tickBox->setObjectName(QStringLiteral("keywordTick"));
    row->addWidget(tickBox);
    // The name's line and the count's row fill the cell's height; the name's line carries the
    // font's room above its letters, so the space left goes below the count's icon, and the
    // letters stand as far from the top edge as the icon from the bottom edge.
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 2);
    column->addStretch(1);
    TextLabel *name = UiHelpers::boldText(QString());
    name->setObjectName(QStringLiteral("keywordName"));
    // Clicks on the name pass through to the tap area behind it, so pressing the text chooses the
    // keyword just like pressing the space around it.
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(name);
    auto *countText = new TextLabel;
    countText->setObjectName(QStringLiteral("keywordArticles"));
    countText->setTextRole(QStringLiteral("small"));
    countText->setColor(Style::grey);
    countText->setMaxLines(1);
    TapArea *count = UiHelpers::labelledTapRow(countText, [this, idNow] { openArticles(idNow()); },
                                               UiHelpers::iconPicture(writingIcon(QStringLiteral("article"), Style::grey), 12), {},
                                               QString(), 3);
    count->setObjectName(QStringLiteral("keywordArticlesLink"));
    // The same height with a count and without one.
    count->setFixedHeight(kCountRowHeight);
    auto *countRow = new QHBoxLayout;
    countRow->setContentsMargins(0, 0, 0, 0);
    countRow->addWidget(count);
    countRow->addStretch(1);
    column->addLayout(countRow);
    column->addStretch(1);
    row->addLayout(column, 1);
    return cell;
}

// Writes everything that depends on the keyword, so nothing of the row shown before remains in a
// reused cell. The cast and the findChild calls rely on makeCell: it must return a BorderedBox,
// and the object names must match those set there.
void KeywordListPage::bindCell(QWidget *widget, int row)
{
    auto *cell = static_cast<BorderedBox *>(widget);
    const QJsonObject &keyword = m_grid->store()->at(row);
    const qint64 id = m_grid->store()->keyAt(row);
    // The handlers do not read this property; they ask the grid through idOfCell.
    cell->setProperty("keywordId", id);
    cell->setSelected(id == m_chosen);
    cell->findChild<TextLabel *>(QStringLiteral("keywordName"))->setText(KeywordLines::shown(nameOf(keyword)));
    const qint64 articles = JsonRead::integer(keyword.value(QStringLiteral("articles")), 0);
    // A count of 12 shows as "12", while 0 or a missing count leaves the text blank. The tooltip
    // below still gives the number, 0 included.
    cell->findChild<TextLabel *>(QStringLiteral("keywordArticles"))
        ->setText(articles > 0 ? QString::number(articles) : QString());
    cell->findChild<TapArea *>(QStringLiteral("keywordArticlesLink"))
        ->setToolTip(QString::number(articles) + QStringLiteral(" 篇文章"));
    // redraw must use the same display rule, otherwise a tick could change merely because its cell
    // was scrolled away and bound again.
    cell->findChild<LabelledCheckbox *>(QStringLiteral("keywordTick"))
        ->setValue(m_selection.showsTicked(id, SelectionState::DisplayRule::Websites));
}

// Brings the widgets into line with the current state and can be called at any time once the
// constructor has built them. Names and article counts are not written here; those reach a cell
// through bindCell.
void KeywordListPage::redraw()
{
    const qsizetype count = m_grid->rowCount();
    const bool empty = m_grid->showsNothing();
    m_empty->setVisible(empty);
    m_listArea->setVisible(!empty);
    // Loaded rows against the total found: with 100 rows loaded out of 250 the line reads
    // "100/250".
    m_count->setText(QStringLiteral("共发现 ") + QString::number(count) + u'/' + QString::number(m_grid->total()) +
                     QStringLiteral(" 个关键词"));
    // Only the cells that exist; the others are bound from the same state when they come.
    for (QWidget *widget : m_grid->cardGrid()->cards()) {
        auto *cell = static_cast<BorderedBox *>(widget);
        const qint64 id = idOfCell(cell);
        cell->setSelected(id == m_chosen);
        if (auto *box = cell->findChild<LabelledCheckbox *>(QStringLiteral("keywordTick")))
            box->setValue(m_selection.showsTicked(id, SelectionState::DisplayRule::Websites));
    }
    // A choice lasts only as long as its row is loaded. If a reload or a deletion removed the row,
    // m_chosen goes back to 0 and the panel hides, so its actions cannot run on a keyword that is
    // not in the list.
    const QJsonObject chosen = m_grid->row(m_chosen);
    if (chosen.isEmpty())
        m_chosen = 0;
    m_side->setVisible(!chosen.isEmpty());
    m_sideName->setText(KeywordLines::shown(nameOf(chosen)));
    m_selectAll->setValue(m_selection.showsAllTicked());
}

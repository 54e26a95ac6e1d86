/*
 * Shows code snippets in a paged grid and sends edits, marks and deletions to the server. The
 * constructor builds header and grid, then load() fetches page 1; the grid calls back into
 * fetchPage() for data and into makeCard() and bindCard() for tiles. Changes not yet accepted live
 * as drafts in the grid's row store, and bindCard() prefers a draft to the saved value. A search
 * hands its text to fetchPage() through m_searching, and pageSettled() promotes it to
 * m_shownKeyword. Coroutines check a QPointer after a wait before touching the page again.
 */
#include "codes/ui/code_list_page.h"

#include "base/json_read.h"
#include "base/list_rows.h"
#include "codes/code_library_requests.h"
#include "codes/ui/code_add_dialog.h"
#include "codes/ui/code_snippet_tile.h"
#include "common/dialogs/alert_dialog.h"
#include "common/overlay/busy_request.h"
#include "common/dialogs/common_actions.h"
#include "common/forms/header_search.h"
#include "common/pictures/icons.h"
#include "common/overlay/overlay.h"
#include "common/lists/paged_list_body.h"
#include "common/lists/paged_tile_grid.h"
#include "common/lists/record_list.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"
#include "frame/page_frame.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {
// What a person did on a snippet's tile and the back-end has not taken yet, kept in the row's
// drafts: the text as typed, and "优先插入" while its change is on its way.
const QString kTypedDraft = QStringLiteral("typed");
const QString kFirstDraft = QStringLiteral("first");

QString contentOf(const QJsonObject &snippet)
{
    return JsonRead::text(snippet.value(QStringLiteral("content")));
}

// A snippet without a sort counts as 0, the value setFirst() writes when the box is unticked.
bool isFirst(const QJsonObject &snippet)
{
    return JsonRead::integer(snippet.value(QStringLiteral("sort")), 0) == CodeSnippets::firstSort;
}
} // namespace

// Members initialise in the order the class declares them, so m_groupId can be read from m_group
// and m_shownKeyword copied from m_keyword. With both keywords equal, the first load asks with the
// text from the arguments.
CodeListPage::CodeListPage(const QJsonObject &arguments, QWidget *parent)
    : QWidget(parent), m_group(JsonRead::object(arguments.value(QStringLiteral("group")))),
      m_groupId(RecordList::idOf(m_group)), m_keyword(JsonRead::text(arguments.value(QStringLiteral("keyword")))),
      m_shownKeyword(m_keyword)
{
    setObjectName(QStringLiteral("codeListPage"));
    m_search = new HeaderSearch({
        .hint = QStringLiteral("关键词搜索代码..."),
        .width = 270,
        .onChange = [this](const QString &text) { m_keyword = text; },
        .onSearch = [this] { search(); },
    });
    m_search->input()->setText(m_keyword);
    QList<QWidget *> actions{m_search};
    // Without a group there is nothing to add snippets to, so a keyword list gets just the search
    // box.
    if (!m_group.isEmpty()) {
        auto *gap = headerGap(40);
        auto *add = headerAddButton(QStringLiteral("插入代码"), QStringLiteral("插入代码"), QStringLiteral("addCodeButton"));
        connect(add, &QPushButton::clicked, this, &CodeListPage::addSnippets);
        actions.append(gap);
        actions.append(add);
    }

    m_body = new PagedListBody({
        .names = {.body = QStringLiteral("codeListBody"),
                  .count = QStringLiteral("codeCount"),
                  .empty = QStringLiteral("codeListEmpty"),
                  .list = QStringLiteral("codeList"),
                  .tiles = QStringLiteral("codeTiles"),
                  .grid = QStringLiteral("codeGrid")},
        .emptyText = QStringLiteral("暂无代码，点击右上角导入代码。"),
        .countText =
            [](const PagedTileGrid &grid) -> QString {
                return QStringLiteral("共发现 ") + QString::number(grid.total()) + QStringLiteral(" 条代码");
            },
        .grid =
            {
                .maxTileWidth = 800,
                .tileHeight = 120,
                .spacing = 10,
                .listKey = QStringLiteral("code_list"),
                .fetchPage = [this](int page) { return fetchPage(page); },
                .makeCard = [this] { return makeCard(); },
                .bind = [this](QWidget *card, int row) { bindCard(card, row); },
            },
    });
    m_grid = m_body->grid();
    connect(m_grid, &PagedTileGrid::pageSettled, this, &CodeListPage::pageSettled);

    const QString name = JsonRead::text(m_group.value(QStringLiteral("name")));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(m_body, PageFrameOptions{
                                              .title = name.isEmpty() ? QStringLiteral("搜索结果") : name,
                                              .actions = actions,
                                              .bodyPadding = QMargins(15, 10, 15, 15),
                                          }));
    redraw();
    load();
}

CodeListPage::~CodeListPage() = default;

QCoro::Task<> CodeListPage::load()
{
    QPointer self(this);
    co_await awaitWithBusy(this, m_grid->reset());
    if (!self)
        co_return;
    redraw();
}

// With "a" shown and a search for "b" pending, page 1 asks for "b" while page 3 still asks for
// "a".
QCoro::Task<BackendReply> CodeListPage::fetchPage(int page)
{
    // Page 1 asks with the text of a search on its way; every later page with the text of the
    // list shown.
    const qint64 gid = m_groupId;
    const QString keyword = page < 2 && m_searching ? *m_searching : m_shownKeyword;
    auto reply = co_await searchCodes(gid, page, keyword);
    co_return reply;
}

QCoro::Task<> CodeListPage::search()
{
    QPointer self(this);
    if (m_keyword.isEmpty())
        co_return;
    // Set before reset(), since the page 1 request reads it in fetchPage().
    m_searching = m_keyword;
    QCoro::Task<BackendReply> reset = m_grid->reset();
    // Read after reset() is called and before its reply is awaited, so the number belongs to this
    // search; a different one afterwards means a newer reset owns the list.
    const quint64 generation = m_grid->generation();
    const BackendReply reply = co_await std::move(reset);
    if (!self)
        co_return;
    // A later search has taken over.
    if (m_grid->generation() != generation)
        co_return;
    // On a refusal m_searching stays set, because pageSettled() clears it on success alone.
    if (!reply.ok())
        showErrorToast(reply.msg());
    redraw();
}

void CodeListPage::pageSettled(int page, bool ok)
{
    // Page 1 of the search has come (by the search or by a later load): the list is its.
    if (page < 2 && ok && m_searching) {
        m_shownKeyword = *m_searching;
        m_searching.reset();
    }
}

// The text is taken by value because the coroutine outlives the tile's callback. A refused save
// leaves the draft alone, so the typed text can be sent again.
QCoro::Task<> CodeListPage::saveSnippet(qint64 id, QString text)
{
    QPointer self(this);
    const QJsonObject snippet = m_grid->row(id);
    if (snippet.isEmpty())
        co_return;
    showStatusToast(QStringLiteral("保存代码"));
    // updateCode() takes text and sort together, so the present sort goes along and the snippet
    // keeps its mark.
    const qint64 sort = JsonRead::integer(snippet.value(QStringLiteral("sort")), 0);
    const BackendReply reply = co_await updateCode(id, text, sort);
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    showSuccessToast(QStringLiteral("已保存"));
    if (!self)
        co_return;
    // Read again after the wait: the row may have been deleted, or its sort changed by setFirst(),
    // and writing back the old copy would undo that.
    QJsonObject saved = m_grid->row(id);
    if (saved.isEmpty())
        co_return;
    // What was typed is now the snippet's text, unless more was typed meanwhile.
    ListRows *rows = m_grid->store();
    // With "abc" sent and "abcd" typed before the reply, the draft stays "abcd" while the row's
    // content becomes "abc". An undefined value clears a draft, as bindCard() then falls back to
    // the row.
    if (rows->draft(id, kTypedDraft) == QJsonValue(text))
        rows->setDraft(id, kTypedDraft, QJsonValue(QJsonValue::Undefined));
    saved.insert(QStringLiteral("content"), text);
    m_grid->replace(id, saved);
}

// Holds the tick in a draft until the answer. Success writes the sort into the row, a refusal
// returns the tile to the row's old sort, and both clear the draft.
QCoro::Task<> CodeListPage::setFirst(qint64 id, bool first)
{
    QPointer self(this);
    const QJsonObject snippet = m_grid->row(id);
    if (snippet.isEmpty())
        co_return;
    // The box shows the change while it is on its way, on whichever tile shows the snippet.
    m_grid->store()->setDraft(id, kFirstDraft, first);
    showStatusToast();
    const qint64 sort = first ? CodeSnippets::firstSort : 0;
    // The saved content is sent, not the typed draft, so ticking the box does not save unfinished
    // text.
    const QString content = contentOf(snippet);
    const BackendReply reply = co_await updateCode(id, content, sort);
    if (!reply.ok()) {
        showInfoToast(reply.msg());
        if (!self)
            co_return;
        // The draft has to go before the tile is bound again, or bindCard() would show the refused
        // tick once more.
        m_grid->store()->setDraft(id, kFirstDraft, QJsonValue(QJsonValue::Undefined));
        showSnippet(id);
        co_return;
    }
    dismissStatusToast();
    if (!self)
        co_return;
    m_grid->store()->setDraft(id, kFirstDraft, QJsonValue(QJsonValue::Undefined));
    QJsonObject saved = m_grid->row(id);
    if (saved.isEmpty())
        co_return;
    saved.insert(QStringLiteral("sort"), sort);
    m_grid->replace(id, saved);
}

QCoro::Task<> CodeListPage::confirmDelete(qint64 id)
{
    ConfirmDialogOptions options{
        .title = QStringLiteral("删除代码"),
        .message = QStringLiteral("确认删除当前代码？"),
        .onConfirm = [this, id](AlertDialog *alert) { deleteConfirmed(id, QPointer<AlertDialog>(alert)); },
    };
    co_await showConfirmDialog(this, options);
}

// Takes the alert as a QPointer since it can be closed while the request runs. Without a reply
// value the row stays and the alert is not finished.
QCoro::Task<> CodeListPage::deleteConfirmed(qint64 id, QPointer<AlertDialog> alert)
{
    QPointer self(this);
    const std::optional<BackendReply> reply = co_await awaitWithBusy(this, deleteCode(id));
    if (!self || !reply)
        co_return;
    m_grid->remove(id);
    redraw();
    if (alert)
        alert->finish(true);
}

QCoro::Task<> CodeListPage::addSnippets()
{
    QPointer self(this);
    if (m_group.isEmpty())
        co_return;
    const QJsonValue result = co_await showDialog(new CodeAddDialog(m_groupId));
    if (!self || !result.isArray())
        co_return;
    m_grid->prepend(result.toArray());
    redraw();
}

QWidget *CodeListPage::makeCard()
{
    // Every action goes to the snippet the tile shows when it is taken.
    return new CodeSnippetTile({
        .onEdit = [this](qint64 id, const QString &text) { m_grid->store()->setDraft(id, kTypedDraft, text); },
        .onSave = [this](qint64 id, const QString &text) { saveSnippet(id, text); },
        .onFirstChange = [this](qint64 id, bool first) { setFirst(id, first); },
        .onDelete = [this](qint64 id) { confirmDelete(id); },
    });
}

// Tests the drafts by type, not by emptiness: a box the person emptied is shown empty again, and a
// draft of false still overrides a saved first sort. The cast holds because makeCard() creates
// nothing but CodeSnippetTile.
void CodeListPage::bindCard(QWidget *card, int row)
{
    const ListRows *rows = m_grid->store();
    const qint64 id = rows->keyAt(row);
    const QJsonObject &snippet = rows->at(row);
    const QJsonValue typed = rows->draft(id, kTypedDraft);
    const QJsonValue first = rows->draft(id, kFirstDraft);
    static_cast<CodeSnippetTile *>(card)->setSnippet(id, typed.isString() ? typed.toString() : contentOf(snippet),
                                                     first.isBool() ? first.toBool() : isFirst(snippet));
}

// With no tile or row at the moment nothing is drawn; the next bind of the snippet reads the same
// drafts and row.
void CodeListPage::showSnippet(qint64 id)
{
    const int row = m_grid->store()->rowOf(id);
    if (QWidget *card = m_grid->tileOf(id); card && row >= 0)
        bindCard(card, row);
}

QScrollArea *CodeListPage::scrollArea() const
{
    return m_body->scrollArea();
}

void CodeListPage::redraw()
{
    m_body->redraw();
}

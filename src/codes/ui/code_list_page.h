#pragma once

#include "base/backend_reply.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <optional>

class AlertDialog;
class HeaderSearch;
class PagedListBody;
class PagedTileGrid;
class QScrollArea;

// The snippets of one code library group, or of every group found by a keyword
// ("/article/code/list" with {"group": CodeGroup, "keyword": text}), loaded 20 a page as the
// list scrolls. Each tile edits its snippet's text, marks it "优先插入" or deletes it; for a group
// "插入代码" adds new snippets, shown first.
//
// A search runs with the text typed when its button was pressed (an empty box searches nothing);
// the list takes that text once its page 1 has come, and later pages ask with it. A refused
// page 1 leaves the list and its text as they were; the next load asks page 1 of the search
// again. A search while a page loads takes effect when that page has ended, which is then
// dropped. Only the tiles in or near view exist, shown again for other snippets as the list
// scrolls; what was typed into a tile stays with its snippet (in the row's drafts) while the list
// scrolls, pages, adds and deletes, until page 1 loads again.
class CodeListPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CodeListPage)

public:
    explicit CodeListPage(const QJsonObject &arguments, QWidget *parent = nullptr);
    ~CodeListPage() override;

    PagedTileGrid *grid() const { return m_grid; }
    QScrollArea *scrollArea() const;
    HeaderSearch *searchField() const { return m_search; }
    qint64 groupId() const { return m_groupId; }

private:
    QCoro::Task<> load();
    QCoro::Task<> search();
    QCoro::Task<BackendReply> fetchPage(int page);
    QCoro::Task<> saveSnippet(qint64 id, QString text);
    QCoro::Task<> setFirst(qint64 id, bool first);
    QCoro::Task<> confirmDelete(qint64 id);
    QCoro::Task<> deleteConfirmed(qint64 id, QPointer<AlertDialog> alert);
    QCoro::Task<> addSnippets();
    QWidget *makeCard();
    void bindCard(QWidget *card, int row);
    // Shows the snippet again on its tile, if it has one now.
    void showSnippet(qint64 id);
    void pageSettled(int page, bool ok);
    void redraw();

    QJsonObject m_group;
    qint64 m_groupId = 0;
    // The text in the search box, the one the list was loaded with, and the one of a search
    // whose page 1 has not come yet.
    QString m_keyword;
    QString m_shownKeyword;
    std::optional<QString> m_searching;
    HeaderSearch *m_search = nullptr;
    PagedListBody *m_body = nullptr;
    PagedTileGrid *m_grid = nullptr;
};

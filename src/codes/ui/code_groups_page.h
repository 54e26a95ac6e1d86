#pragma once

#include "common/lists/record_list.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

class CardListBody;
class HeaderSearch;
class TileGrid;

// The code library "/code" ("代码库"): the code groups as tiles. A tile opens the group's
// snippets ("/article/code/list" with {"group": entry}); its edit button opens the group
// dialog; the header's search opens the snippets of every group found by the typed keyword, and
// "创建" adds a group (shown first). The groups load once, when the screen opens; afterwards only
// the dialog's results change them.
class CodeGroupsPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CodeGroupsPage)

public:
    explicit CodeGroupsPage(QWidget *parent = nullptr);
    ~CodeGroupsPage() override;

    const QJsonArray &groups() const { return m_groups.all(); }
    TileGrid *grid() const;
    HeaderSearch *search() const { return m_search; }

private:
    QCoro::Task<> load();
    QCoro::Task<> addGroup();
    QCoro::Task<> editGroup(qint64 id);
    void searchCodes();
    void openGroup(qint64 id);
    QWidget *makeTile(const QJsonObject &group);
    void redraw();

    RecordList m_groups;
    QString m_keyword;
    HeaderSearch *m_search = nullptr;
    CardListBody *m_body = nullptr;
};

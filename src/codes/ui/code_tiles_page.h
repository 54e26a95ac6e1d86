#pragma once

#include "base/backend_reply.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QWidget>

#include <functional>

class CardListBody;
class HeaderSearch;
class TileGrid;

// What makes one list of codes: its texts, its request and the detail page it opens.
struct CodeTilesPageOptions
{
    QString name;         // object name of the page
    QString title;        // of the page frame
    QString addTooltip;   // of the "新增" button
    QString emptyText;    // the body while the list is empty
    QString listKey;      // the reply's list
    QString key;          // the key that names an entry ("id", "gid")
    QString detailRoute;  // the detail page
    QString detailKey;    // its argument naming the entry
    QString ownRoute;     // this page's route (reopened after a new entry)
    std::function<QCoro::Task<BackendReply>(QString keyword)> search;
};

// A one-load list of codes as tiles (at most 300 wide, 3 times as wide as high) under a header
// search and a "新增" button. A tile opens its entry's detail page; an entry deleted there
// leaves the list on return. A new entry's page is followed by a fresh instance of this page.
// Loads and searches show their failure in the error toast and keep the list as it was.
class CodeTilesPage : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CodeTilesPage)

public:
    explicit CodeTilesPage(CodeTilesPageOptions options, QWidget *parent = nullptr);
    ~CodeTilesPage() override;

    const QJsonArray &records() const { return m_records; }
    TileGrid *grid() const;

protected:
    // The entry's key as sent and shown: exact digits, never through a double.
    qint64 keyOf(const QJsonValue &record) const;

private:
    QCoro::Task<> load(QString keyword);
    QCoro::Task<> search();
    QCoro::Task<> open(qint64 key);
    QCoro::Task<> addNew();
    QWidget *makeTile(const QJsonObject &record);
    void redraw();

    CodeTilesPageOptions m_options;
    QString m_keyword;
    QJsonArray m_records;
    CardListBody *m_body = nullptr;
    HeaderSearch *m_search = nullptr;
};

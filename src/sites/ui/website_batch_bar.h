#pragma once

#include "base/backend_reply.h"
#include "base/selection_state.h"
#include "base/website_filter.h"
#include "sites/batch_target.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class TapArea;

// What the bar needs of the websites screen.
struct WebsiteBatchContext
{
    QPointer<QWidget> screen; // the websites screen; an action stops once it is gone
    std::function<QJsonObject()>
        arguments; // the screen's argument map (tap, gid, host_id, keyword, title, ...)
    std::function<SelectionState()> selection; // read at the moment of sending
    std::function<bool()> isListEmpty;         // "全部停止" on an empty list only toasts
    std::function<void()> clearList;           // empties the list in place (WebsiteListModel::clearWebsites)
};

// The websites screen's bottom bar: one action on the websites of the screen's selection
// within its filter. Every action but "全部停止" first checks that something is selected; the
// actions that start tasks end by opening a fresh websites screen on the task tab (clearing
// messages: on the message tab) with the screen's argument map, replacing every screen.
class WebsiteBatchBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebsiteBatchBar)
public:
    // selectAllBox: the screen's own "全选" box (its behaviour is the screen's); the bar shows it first
    // on every tab but "task".
    WebsiteBatchBar(WebsiteBatchContext context, QWidget *selectAllBox, QWidget *parent = nullptr);
    // Shows the actions of a tab ("task": only "全部停止"; "tip": also "清除消息").
    void setTab(const QString &tap);

private:
    using InsertRequest = QCoro::Task<BackendReply> (*)(WebsiteFilter filter, SelectionState selection,
                                                        qint64 id);

    TapArea *addAction(const QString &name, const QString &text, const QString &icon, const QColor &color,
                       const QString &tooltip, std::function<void()> action);
    // Opens the batch screen at route for the selection.
    void openBatchScreen(BatchTarget::Action action, const QString &route);
    QCoro::Task<> runDelete();
    QCoro::Task<> runInsertCode();
    QCoro::Task<> runInsertLinks();
    // Offers entries in the picker titled title (emptyText when there are none), then sends the
    // chosen entry's idKey to the selection with insert under statusText and reopens the
    // screen on the task tab.
    QCoro::Task<> insertChosen(QString title, QString emptyText, QJsonArray entries, QString idKey,
                               QString statusText, InsertRequest insert);
    QCoro::Task<> runApplySsl();
    QCoro::Task<> runClearTips();
    QCoro::Task<> runStopAll();
    // False (after the action's own "nothing selected" toast) when nothing is selected.
    bool hasSelection(BatchTarget::Action action) const;
    QJsonObject arguments() const;
    WebsiteFilter filter() const;
    SelectionState selection() const;
    // Whether the websites screen is still the screen shown.
    bool screenShown() const;
    // A fresh websites screen on the tab with the screen's argument map, when it is still shown.
    void reopenOn(const QString &tab);

    WebsiteBatchContext m_context;
    QWidget *m_selectAll = nullptr;
    QList<TapArea *> m_selectionActions;
    TapArea *m_clearTips = nullptr;
    TapArea *m_stopAll = nullptr;
};

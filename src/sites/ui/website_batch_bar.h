#pragma once

#include "common/selection_state.h"

#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// What the bar needs of the websites screen.
struct WebsiteBatchContext
{
    QPointer<QWidget> screen;                 // the websites screen; an action stops once it is gone
    std::function<QJsonObject()> arguments;   // the screen's argument map (tap, gid, host_id, keyword, title, ...)
    std::function<SelectionState()> selection; // read at the moment of sending
    std::function<bool()> isListEmpty;        // "全部停止" on an empty list only toasts
    std::function<void()> clearList;          // empties the list in place (WebsiteListModel::clearWebsites)
};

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
    WebsiteBatchContext m_context;
    QWidget *m_selectAllBox = nullptr;
};

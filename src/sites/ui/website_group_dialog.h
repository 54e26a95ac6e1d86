#pragma once

#include "common/dialogs/dialog_layer.h"

#include <QCoroTask>
#include <QJsonArray>

#include <optional>

class DropdownSelect;

// "修改网站分组": moves one website into another site group. Closes with the chosen group id
// (after web.update when it differs from the website's group), or with no result.
class WebsiteGroupDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebsiteGroupDialog)

public:
    // groups: the SiteGroup records of the websites screen.
    WebsiteGroupDialog(qint64 websiteId, qint64 currentGid, const QJsonArray &groups, QWidget *parent = nullptr);

    DropdownSelect *groupSelect() const { return m_select; }

private:
    QCoro::Task<> submit();

    qint64 m_websiteId;
    qint64 m_currentGid;
    DropdownSelect *m_select = nullptr;
};

// Opens the dialog and waits: the chosen group id, or nothing when closed.
QCoro::Task<std::optional<qint64>> changeWebsiteGroup(qint64 websiteId, qint64 currentGid, QJsonArray groups);

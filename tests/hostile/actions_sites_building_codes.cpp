#include "action_table.h"
#include "press_steps.h"

using namespace PressSteps;

QList<ActionRow> siteBuildingAndCodeActions()
{
    QList<ActionRow> rows;
    rows.append({
        .name = QStringLiteral("/site/web_group 新增分组"),
        .start = QStringLiteral("/site/web_group"),
        .reach = [] { return click(QStringLiteral("addGroupButton")) && waitForDialog("AlertDialog")
                             && fill(QStringLiteral("groupNameInput"), QStringLiteral("新的分组")); },
        .press = [] { return confirm(); },
    });
    return rows;
}

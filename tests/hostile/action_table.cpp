#include "action_table.h"

QList<ActionRow> actionTable()
{
    QList<ActionRow> rows = accountAndServerActions();
    rows += siteBuildingAndCodeActions();
    rows += articleWritingAndProductActions();
    return rows;
}

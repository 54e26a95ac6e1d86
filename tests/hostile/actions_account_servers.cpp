#include "action_table.h"
#include "press_steps.h"

QList<ActionRow> accountAndServerActions()
{
    return {};
}

/*
 * Holds the two density numbers at or above their smallest values in the setters, so toJson writes
 * the fields out unchecked.
 */
#include "codes/code_insert_options.h"

#include <QJsonArray>

#include <algorithm>

void CodeInsertOptions::setChosen(qint64 groupId, bool chosen)
{
    // Choosing a group again keeps its first position, as that order goes out in group_ids.
    if (chosen && !m_groupIds.contains(groupId))
        m_groupIds.append(groupId);
    else if (!chosen)
        m_groupIds.removeAll(groupId);
}

void CodeInsertOptions::setEvery(qint64 every)
{
    m_every = std::max(every, smallestEvery);
}

void CodeInsertOptions::setMax(qint64 max)
{
    m_max = std::max(max, smallestMax);
}

QJsonObject CodeInsertOptions::toJson() const
{
    QJsonArray ids;
    for (qint64 id : m_groupIds)
        ids.append(id);
    return {{QStringLiteral("group_ids"), ids}, {QStringLiteral("every"), m_every}, {QStringLiteral("max"), m_max}};
}

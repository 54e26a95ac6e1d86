/*
 * Keeps the ticked group ids and the package count in step. Both ways of ticking change the id
 * list first and then go through refresh, which recounts from the groups and the local count
 * passed in with that call.
 */
#include "building/package_group_choice.h"

#include "base/json_read.h"

#include <QHash>

qint64 PackageGroupChoice::groupTotal(const QJsonObject &group)
{
    if (const auto total = JsonRead::integer(group.value(QStringLiteral("total"))))
        return *total;
    return JsonRead::array(group.value(QStringLiteral("md5s"))).size();
}

QJsonArray PackageGroupChoice::idArray() const
{
    QJsonArray array;
    for (const qint64 id : m_ids)
        array.append(id);
    return array;
}

void PackageGroupChoice::chooseAll(bool on, const QJsonArray &groups, qint64 localCount)
{
    m_ids = on ? QList<qint64>{0} : QList<qint64>{};
    refresh(groups, localCount);
}

void PackageGroupChoice::chooseGroup(qint64 id, bool on, const QJsonArray &groups, qint64 localCount)
{
    // The 0 goes first, on an untick too: from [0], ticking 5 gives [5] and unticking 5 gives an
    // empty choice.
    m_ids.removeAll(0);
    if (on && !m_ids.contains(id))
        m_ids.append(id);
    else if (!on)
        m_ids.removeAll(id);
    refresh(groups, localCount);
}

void PackageGroupChoice::refresh(const QJsonArray &groups, qint64 localCount)
{
    if (isAllChosen()) {
        m_count = localCount;
        return;
    }
    QHash<qint64, qint64> totals;
    for (const QJsonValue &value : groups) {
        const QJsonObject group = value.toObject();
        if (const auto id = JsonRead::integer(group.value(QStringLiteral("id"))))
            totals.insert(*id, groupTotal(group));
    }
    // Prune before summing: with ids [3, 7] and only group 3 (total 4) still listed, 7 leaves and
    // the count is 4.
    m_ids.removeIf([&totals](qint64 id) { return !totals.contains(id); });
    m_count = 0;
    for (const qint64 id : std::as_const(m_ids))
        m_count += totals.value(id);
}

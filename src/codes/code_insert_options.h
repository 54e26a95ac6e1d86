#pragma once

#include <QJsonObject>
#include <QList>

// Which code library groups to draw snippets from when snippets go into article bodies, and how
// densely: one snippet per `every` characters, at most `max` per article. As a map:
// {"group_ids": [...], "every": n, "max": n}, group_ids in the order they were chosen.
class CodeInsertOptions final
{
public:
    static constexpr qint64 defaultEvery = 100;
    static constexpr qint64 smallestEvery = 0;
    static constexpr qint64 defaultMax = 1;
    static constexpr qint64 smallestMax = 1;

    const QList<qint64> &groupIds() const { return m_groupIds; }
    bool isChosen(qint64 groupId) const { return m_groupIds.contains(groupId); }
    // Chosen groups go to the end of the list, each at most once.
    void setChosen(qint64 groupId, bool chosen);
    void toggle(qint64 groupId) { setChosen(groupId, !isChosen(groupId)); }

    qint64 every() const { return m_every; }
    qint64 max() const { return m_max; }
    // Values below the smallest one count as the smallest.
    void setEvery(qint64 every);
    void setMax(qint64 max);

    QJsonObject toJson() const;

private:
    QList<qint64> m_groupIds;
    qint64 m_every = defaultEvery;
    qint64 m_max = defaultMax;
};

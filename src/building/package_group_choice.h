#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

// The choice of the package groups screen: the chosen group ids in the order ticked (the single
// id 0 stands for all local packages) and the number of packages they hold. The count is always
// worked out from the groups as they stand: the sum of the chosen groups' totals, or the number
// of local packages for [0]; ids of groups no longer in the list leave the choice.
class PackageGroupChoice
{
public:
    // A group's package count: its total, or when it has none the number of its md5s.
    static qint64 groupTotal(const QJsonObject &group);

    const QList<qint64> &ids() const { return m_ids; }
    QJsonArray idArray() const;
    qint64 count() const { return m_count; }
    bool isAllChosen() const { return m_ids == QList<qint64>{0}; }
    bool isChosen(qint64 id) const { return m_ids.contains(id); }

    // Ticked: [0] and the local count; unticked: nothing chosen.
    void chooseAll(bool on, const QJsonArray &groups, qint64 localCount);
    // A group choice replaces the all-packages choice; an untick removes the id.
    void chooseGroup(qint64 id, bool on, const QJsonArray &groups, qint64 localCount);
    // After the groups or the local packages changed (an edit, a delete).
    void refresh(const QJsonArray &groups, qint64 localCount);

private:
    QList<qint64> m_ids;
    qint64 m_count = 0;
};

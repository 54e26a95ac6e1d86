#pragma once

#include "base/selection_state.h"

#include <QAbstractListModel>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>

#include <optional>

// The rows of a list screen as data, without widgets: the records in display order with an id
// index (finding a row by id never walks the rows), the tickets that tell a current page reply
// from a stale one, the selection, and per-row drafts (what a person typed or opened on a row's
// card, kept here so that it survives the card being rebound to another row).
//
// A view binds to it as to any list model: rows are inserted, removed, moved and changed in
// place, and every batch (a page appended, a set of rows removed) is one signal per run of rows;
// a batch of moves is one layout change (a view that follows rowsMoved follows layoutChanged too).
// The index is right at every signal, so a view may ask rowOf() while rows change.
//
// A record's id is its "id" key when that reads as an integer above 0. Rows without one are
// listed but never found by id (they get a key of their own below 0, unique in the list).
class ListRows : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListRows)

public:
    enum Role {
        RecordRole = Qt::UserRole + 1, // the record (QJsonObject)
        IdRole,                        // its key (qint64): the id, or the row's own key below 0
        TickedRole,                    // whether its box shows ticked (bool)
    };

    // What a page reply belongs to; it applies only while its ticket is current.
    struct Ticket
    {
        quint64 generation = 0;
        quint64 serial = 0;
        qint64 page = 1;
    };

    explicit ListRows(SelectionState::DisplayRule tickRule = SelectionState::DisplayRule::Servers,
                      QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A record's id, or none when it has no readable id above 0.
    static std::optional<qint64> idOf(const QJsonObject &record);
    // The objects of a reply's list, in order (other values left out), as the edits take them.
    static QList<QJsonObject> recordsOf(const QJsonArray &values);

    // Rows.
    const QList<QJsonObject> &records() const { return m_records; }
    qsizetype size() const { return m_records.size(); }
    bool isEmpty() const { return m_records.isEmpty(); }
    const QJsonObject &at(int row) const { return m_records.at(row); }
    // The key of a row (its id, or its own key below 0).
    qint64 keyAt(int row) const { return m_keys.at(row); }
    // The row of the record with that id (or key), or -1.
    int rowOf(qint64 id) const { return m_rowByKey.value(id, -1); }
    bool contains(qint64 id) const { return m_rowByKey.contains(id); }
    // The record with that id, or the empty map.
    QJsonObject record(qint64 id) const;

    // Appends the records whose id is not listed, in their order (those without an id always);
    // returns how many were added.
    int append(const QList<QJsonObject> &records);
    // Inserts the records whose id is not listed before the listed ones, in their order.
    int prepend(const QList<QJsonObject> &records);
    // Puts the record in the place of the listed one with its id; false when not listed.
    bool replace(const QJsonObject &record);
    // Puts the record in the place of the listed one with that id (whatever id the record
    // carries); false when not listed.
    bool replace(qint64 id, const QJsonObject &record);
    // Writes the keys of changes (but "id") into the listed record; false when not listed.
    bool change(qint64 id, const QJsonObject &changes);
    // Moves the listed row with that id to row to (counted in the list as it is after the move,
    // clamped to the list); one signal. False when not listed.
    bool move(qint64 id, int to);
    // Moves the listed rows with these ids (others left out, each id once) so that they stand
    // together in the order given from row to (counted in the list as it is after the move,
    // clamped to the list): one layout change, and only the rows between the places they left
    // and the place they go are indexed again. Returns how many rows are listed among ids.
    int moveAll(const QList<qint64> &ids, int to);
    bool remove(qint64 id);
    // Removes every listed row whose id is among ids, one signal per run of rows; returns how
    // many went.
    int removeAll(const QSet<qint64> &ids);
    // Removes every row (the generation stays).
    void clear();
    // The list becomes exactly these records with as few changes as it takes: rows that are
    // gone removed, kept ones changed in place or moved, new ones inserted (each id once).
    void replaceAll(const QList<QJsonObject> &records);
    // The list becomes these records at once (one reset); drafts of rows no longer listed go.
    void resetTo(const QList<QJsonObject> &records);

    // Generations and page tickets. A new generation (a reload from page 1) makes every ticket
    // given before it stale; a new ticket makes the ones before it stale too (one page request
    // is current at a time).
    quint64 generation() const { return m_generation; }
    void startGeneration();
    Ticket issueTicket(qint64 page);
    // The ticket is the last one given, in this generation.
    bool isCurrent(const Ticket &ticket) const;
    // The ticket was given in this generation.
    bool isOfGeneration(const Ticket &ticket) const { return ticket.generation == m_generation; }
    // Makes every ticket given so far stale (the generation stays).
    void dropTickets() { ++m_serial; }

    // Selection. Every change emits selectionChanged and one dataChanged of TickedRole.
    const SelectionState &selection() const { return m_selection; }
    void setSelection(const SelectionState &selection);
    bool isTicked(qint64 id) const { return m_selection.showsTicked(id, m_tickRule); }
    bool isAllTicked() const { return m_selection.showsAllTicked(); }
    void setTicked(qint64 id, bool ticked);
    void selectAll(bool on);

    // Drafts: values a card keeps for its row (typed text, an open menu, a ticked box of its
    // own), by row and name. They stay while the row is listed and go with it.
    QJsonValue draft(qint64 id, const QString &name) const;
    bool hasDraft(qint64 id, const QString &name) const;
    // Sets a draft of a listed row (an undefined value takes it away); ignored for others.
    void setDraft(qint64 id, const QString &name, const QJsonValue &value);
    void clearDrafts(qint64 id);

signals:
    void selectionChanged();

protected:
    // Called for each record as it is stored (added or changed) and for each key as its row
    // leaves, so a subclass can keep indexes of its own.
    virtual void recordStored(qint64 key, const QJsonObject &record);
    virtual void rowLeft(qint64 key);
    // The text of DisplayRole.
    virtual QString displayText(const QJsonObject &record) const;

private:
    qint64 keyFor(const QJsonObject &record);
    // The records not held yet (the first of each id), with their keys in keys.
    QList<QJsonObject> newRecords(const QList<QJsonObject> &records, QList<qint64> &keys);
    void reindexFrom(qsizetype first, qsizetype last = -1);
    bool setRecord(int row, const QJsonObject &record);
    void removeRun(qsizetype first, qsizetype last);
    void tickedChanged();
    // Frees records let go in bulk on a worker rather than now.
    void freeLater(QList<QJsonObject> &&records);

    SelectionState::DisplayRule m_tickRule;
    QList<QJsonObject> m_records;
    QList<qint64> m_keys;          // the key of each row
    QHash<qint64, int> m_rowByKey; // the row of each key
    qint64 m_nextOwnKey = -1;      // keys of rows without an id
    quint64 m_generation = 0;
    quint64 m_serial = 0;
    SelectionState m_selection;
    QHash<qint64, QJsonObject> m_drafts;
};

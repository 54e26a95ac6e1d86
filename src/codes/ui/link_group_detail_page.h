#pragma once

#include "base/backend_reply.h"
#include "common/forms/form_validator.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

class AlertDialog;
class CarryingSitesColumn;
class QScrollArea;

// The link group detail screen ("/code/link_detail", gid 0 for a new group): the group's links
// (a keyword and its address each) as numbered rows, and beside them the websites that carry the
// group. A new group gets its gid from the time it opens and stays a new group for the visit
// (title, no delete, no sites); the back-end learns of it with its first saved link.
//
// A save sends every row in order (a refused row does not stop the others), then one delete of
// the saved links removed since; then it loads the group's links again, keeping the refused rows
// as typed in their places, and forgets the removed ids whose delete went through. A row created
// takes its id from the save's reply when that tells it, otherwise from that reload. Should
// neither give it, the row is not sent as new again: the next save first loads the group's links
// to find it (by the keyword and address it was saved with), and stops with that load's message
// if it fails. A row the group turns out not to hold is sent as new.
class LinkGroupDetailPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LinkGroupDetailPage)

public:
    explicit LinkGroupDetailPage(const QJsonObject &arguments, QWidget *parent = nullptr);
    ~LinkGroupDetailPage() override;

    qint64 gid() const { return m_gid; }
    const QJsonArray &rows() const { return m_rows; }
    const QList<qint64> &removedIds() const { return m_removed; }
    CarryingSitesColumn *sites() const { return m_sites; }
    QScrollArea *rowsScroll() const { return m_scroll; }

private:
    QCoro::Task<> open();
    QCoro::Task<BackendReply> loadLinks();
    QCoro::Task<> save();
    QCoro::Task<> remove();
    QCoro::Task<> confirmedDelete(QPointer<AlertDialog> alert);
    QJsonObject newRow() const;
    void addRow();
    void removeRow(int index);
    // Whether some link created here has no known id yet.
    bool idsUnknown() const;
    // Gives those links their ids from the group's links.
    void learnIds(const QJsonArray &links);
    // The group's links as reloaded after a save, with the rows it refused (each with its
    // index in the rows when the save started) put back as typed.
    QJsonArray withRefusedRows(QJsonArray fresh,
                               const QList<std::pair<qsizetype, QJsonObject>> &refused) const;
    void setRowField(int index, const QString &key, const QString &text);
    void rebuildRows();
    QWidget *makeRow(int index);

    qint64 m_routeGid = 0;
    qint64 m_gid = 0;
    QJsonArray m_rows;
    QList<qint64> m_removed;
    // Rows removed before their id was known: what each was saved as.
    QJsonArray m_removedUnknown;
    bool m_saving = false;
    FormValidator m_form;
    QScrollArea *m_scroll = nullptr;
    QPointer<QWidget> m_rowList;
    CarryingSitesColumn *m_sites = nullptr;
};

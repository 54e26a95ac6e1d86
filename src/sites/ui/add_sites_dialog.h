#pragma once

#include "common/dialogs/dialog_launcher.h"
#include "common/dialogs/dialog_layer.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>

class QPropertyAnimation;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class SiteRowEditor;
class TapArea;
class TextLabel;

// "绑定域名": the websites to create on one server, one row per website (domains, title, group
// and, with package group ids, a site package picked at random per row), typed row by row or
// given as bulk text. The submit normalises and checks every row's domains, then asks the
// back-end row by row whether the server already has them; it closes with the rows list.
//
// The dialog works on the caller's rows list itself (see DialogLauncher::SiteRowList), so edits
// stay in it when the dialog is cancelled; a bulk input switches the dialog to a new list.
class AddSitesDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddSitesDialog)

public:
    // host: the server (a Host; id and name are read); rows: the caller's list, or none;
    // groupIds: package group ids, or none (no package choice, rows without app_pack).
    AddSitesDialog(const QJsonObject &host, DialogLauncher::SiteRowList rows, const QJsonArray &groupIds,
                   QWidget *parent = nullptr);

    const DialogLauncher::SiteRowList &rows() const { return m_rows; }
    const QJsonArray &groups() const { return m_groups; }
    const QJsonArray &packages() const { return m_packages; }
    qint64 defaultGroupId() const { return m_defaultGid; }
    // Whether the loads of the opening are still running.
    bool isLoading() const { return m_pendingLoads > 0; }
    QScrollArea *rowList() const { return m_list; }
    // The entry showing the row at position index, or none.
    SiteRowEditor *rowEditor(int index) const;

private:
    QCoro::Task<> loadGroups();
    QCoro::Task<> loadPackages();
    void loadFinished();
    QCoro::Task<> openBulkInput();
    QCoro::Task<> submit();
    void addRow();
    void removeRow(int index);
    void editRow(int index, const QString &key, const QJsonValue &value);
    void chooseGroup(int index, const QString &value);
    void choosePackage(int index, const QString &value);
    void redraw();
    // Scrolls the list to offset in a second with the standard ease curve.
    void animateScrollTo(int offset);
    // The refused row brought into view (when the list can scroll).
    void scrollToRow(int index);
    bool withPackages() const { return !m_groupIds.isEmpty(); }
    qint64 hostId() const;

    QJsonObject m_host;
    DialogLauncher::SiteRowList m_rows;
    QList<qint64> m_groupIds;
    QJsonArray m_groups;
    QJsonArray m_packages;
    qint64 m_defaultGid = 1;
    int m_pendingLoads = 0;

    QScrollArea *m_list = nullptr;
    QWidget *m_entries = nullptr;
    QVBoxLayout *m_entryColumn = nullptr;
    QWidget *m_extraEntry = nullptr;
    QList<SiteRowEditor *> m_editors;
    TextLabel *m_note = nullptr;
    QPushButton *m_submit = nullptr;
    QPointer<QPropertyAnimation> m_scroll;
};

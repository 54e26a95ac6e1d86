#pragma once

#include "common/dialogs/dialog_layer.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonValue>
#include <QString>

#include <functional>

class QListWidget;
class QListWidgetItem;
class QTimer;
class TextLabel;

// What the opener gives a SelectableListDialog.
struct SelectableListOptions
{
    QString title{};
    // Shown instead of the list when there are no records (an EmptyStateView, a small form for
    // adding the first record, ...); the dialog takes it over.
    QWidget *emptyView = nullptr;
    // Maps with an integer "id" and a text "name"; other keys come back with the record. A
    // record with id 0 is not shown.
    QJsonArray records{};
    int width = 320;  // of the list area
    int height = 260; // of the list area
    // Given a record's id as text; answers true when the record was deleted. It shows its own
    // busy overlay and failure message.
    std::function<QCoro::Task<bool>(QString id)> onDelete{};
    // The id of the record chosen before (shown highlighted); undefined for none.
    QJsonValue value = QJsonValue(QJsonValue::Undefined);
};

// Lets the user pick one record of a short list: a click closes the dialog with that record
// (the very map given). With an on-delete action a double click deletes a record, so a single
// click waits out the double-click interval before it picks. The close button closes with no
// result. Awaited with showDialog().
class SelectableListDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SelectableListDialog)

public:
    explicit SelectableListDialog(SelectableListOptions options, QWidget *parent = nullptr);

    QListWidget *entryList() const { return m_list; }
    // The keys (ids as text) of the entries shown, in order.
    QStringList entryKeys() const;

private:
    void onClicked(QListWidgetItem *item);
    void onDoubleClicked(QListWidgetItem *item);
    void pick(const QString &key);
    QCoro::Task<> deleteEntry(QString key);
    void showEmptyWhenNoEntries();

    SelectableListOptions m_options;
    QListWidget *m_list = nullptr;
    TextLabel *m_hint = nullptr;
    QWidget *m_emptyView = nullptr;
    QTimer *m_clickTimer = nullptr; // a single click's pick, cancelled by a double click
    QString m_pendingKey;
};

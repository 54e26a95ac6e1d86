#pragma once

#include "base/backend_reply.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>

class AlertDialog;
class CarryingSitesColumn;
class PageFrame;
class QPushButton;
class QScrollArea;
class QToolButton;
class TextInput;

// The ad code detail screen ("/code/web_detail", code_id 0 for a new code): the kind, the ad's
// pictures, texts and links (or the file a replacement code replaces), the script, and beside
// them the websites that carry the code. The script of the three ad kinds is rebuilt from its
// template after every change of kind, text, link or picture; a loaded script shows as stored
// and typing into the code box writes it directly.
//
// After the first save of a new code the page edits the saved code (its id, title, delete
// button and kinds). A save of a code that websites carry asks first, and then opens the
// websites' task tab; so does the delete of a carried replacement file. Save and delete of an
// existing code are disabled until both opening loads (the code and its carrying sites) have
// come, and stay so when either fails; a new code has nothing to load.
class AdCodeDetailPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AdCodeDetailPage)

public:
    explicit AdCodeDetailPage(const QJsonObject &arguments, QWidget *parent = nullptr);
    ~AdCodeDetailPage() override;

    qint64 codeId() const { return m_codeId; }
    const QJsonObject &code() const { return m_code; }
    CarryingSitesColumn *sites() const { return m_sites; }

private:
    QCoro::Task<> open();
    QCoro::Task<BackendReply> loadCode();
    QCoro::Task<> save();
    QCoro::Task<> confirmedSave(QPointer<AlertDialog> alert);
    QCoro::Task<> remove();
    QCoro::Task<> confirmedDelete(QPointer<AlertDialog> alert, bool toWebsites);
    QCoro::Task<> dropImage(int box, QList<QUrl> urls);
    // Takes the saved record's base and name, and a new code's id.
    void takeSaved(const QJsonObject &item);
    void chooseKind(const QString &kind, bool ticked);
    void rebuildScript();
    void setActionsEnabled(bool enabled);
    void updateHeader();
    void rebuildFields();
    QWidget *buildFields();

    qint64 m_codeId = 0;
    QJsonObject m_code;
    PageFrame *m_frame = nullptr;
    QToolButton *m_deleteButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    QScrollArea *m_editor = nullptr;
    QPointer<QWidget> m_fields;
    QPointer<TextInput> m_scriptInput;
    CarryingSitesColumn *m_sites = nullptr;
};

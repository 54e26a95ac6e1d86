#pragma once

#include "building/site_row_map.h"
#include "common/dialogs/dialog_layer.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>

class QCheckBox;

// The confirmation before websites are created: the sites about to be created (per server, with
// a server header where it helps) and the HTTPS choice as four exclusive boxes, Cloudflare with
// its account picker. The install variant then asks for the back-office account. Closes with
// the result map ({ssl_auto} plus, for the install, the SiteAdminConfig) or with nothing.
class InstallConfirmDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstallConfirmDialog)

public:
    enum class Variant { Install, Ai };

    // rows: the entries to list, in order; headers: whether each server gets its header line.
    InstallConfirmDialog(Variant variant, const SiteRowMap &rows, bool headers, QWidget *parent = nullptr);

    qint64 choice() const { return m_choice; }
    // While a check, the account form or the Cloudflare picker runs.
    bool isBusy() const { return m_busy; }

protected:
    // What a confirmed press has filled goes back with the close, whatever closes the dialog.
    QJsonValue resultWithoutSave() const override;

private:
    void onBoxClicked(qint64 value, bool checked);
    QCoro::Task<> chooseCdnAccount();
    QCoro::Task<> confirm();
    void cancel();
    void redraw();

    Variant m_variant;
    qint64 m_choice = -2;
    QJsonObject m_result;
    bool m_busy = false;
    QCheckBox *m_cloudflare = nullptr;
    QList<std::pair<qint64, QCheckBox *>> m_certificateBoxes;
};

// The install screen's confirmation: the ticked servers' rows (headers when more than one
// server is ticked); the SiteAdminConfig with ssl_auto, or an empty map when cancelled.
QCoro::Task<QJsonObject> askInstallOptions(QList<qint64> ticked, SiteRowMap rows);
// The AI building screen's confirmation over every entry: {ssl_auto}, or an empty map.
QCoro::Task<QJsonObject> askAiInstallOptions(SiteRowMap rows);

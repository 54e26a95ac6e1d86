#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DialogLayer;
class QWidget;

// One operation per dialog that several screens open. Each opens its dialog in the main
// window, waits until it closes and returns what the dialog closed with, or nothing when it was
// closed without a result (its close or cancel button). No dialog closes on a click outside it
// unless the dialog itself says so.
//
// The dialogs are built by factories that each dialog registers at start-up
// (DialogLauncher::factories()); a launcher whose factory is not set opens nothing and returns
// nothing at once.
namespace DialogLauncher {

// Named values of openSelectableListDialog.
struct SelectableListOptions
{
    int width = 320;
    int height = 260;
    // Given a record's id as text; answers whether the record was deleted. With it, a double
    // click deletes.
    std::function<QCoro::Task<bool>(QString id)> onDelete;
    // The id of the record chosen before (shown highlighted); undefined for none.
    QJsonValue value = QJsonValue(QJsonValue::Undefined);
};

// Named values of openApiAccountDialog.
struct ApiAccountOptions
{
    // On: adds an account from a copy of the given one (id 0, empty alias); off: edits it.
    bool addMode = false;
    // A delete button is offered only when editing, deletable and the account is configured.
    bool allowDelete = true;
};

// Named values of openPublishTaskDialog.
struct PublishTaskOptions
{
    // The publishing form to edit (PublishSetup); empty for the empty form.
    QJsonObject values;
    // The keyword-library use: confirming requires the schedule to be on.
    bool scheduleRequired = false;
};

// Named values of openRewriteSettingsDialog.
struct RewriteSettingsOptions
{
    std::optional<qint64> apiId;
    // A WritingScript as JSON text.
    std::optional<QString> script;
    // Category keys.
    std::optional<QJsonArray> cateKeys;
};

// Servers and accounts.
// The saved host; host is the Host to edit, empty for a new server.
QCoro::Task<std::optional<QJsonObject>> openServerDialog(const QJsonObject &host = {});
// The panel account dialog of one server; it closes without a result.
QCoro::Task<std::optional<QJsonObject>> openPanelAccountDialog(qint64 hostId);
// The saved key pair (ssh); pair is the pair to edit, empty for a new pair.
QCoro::Task<std::optional<QJsonObject>> openSshKeyDialog(const QJsonObject &pair = {});
// The Cloudflare account picker with its quick-add form: the chosen or newly saved account id
// above 0, or nothing. `owner` is the dialog or screen that asked; when it is gone or hidden
// before the list opens, or after it closed, nothing opens and nothing is returned. When given,
// listOpened is set to whether the list dialog was shown. Unset, the picker returns nothing.
QCoro::Task<std::optional<qint64>> pickCloudflareAccount(QPointer<QWidget> owner, QJsonValue preselected = {},
                                                         std::shared_ptr<bool> listOpened = {});

// Websites.
// The rows list the add-sites dialog works on, shared with its caller: adding, removing and
// editing rows in the dialog change the caller's list, also when the dialog is then cancelled.
// A bulk input switches the dialog to a new list of its own, leaving the caller's as it was.
using SiteRowList = std::shared_ptr<QJsonArray>;
// The rows (SiteRow) after a successful submit. host: the server (a Host; id and name are
// read); rows: the rows already chosen for it, or none; groupIds: the package group ids whose
// packages are picked at random per row, or none (then rows have no app_pack).
QCoro::Task<std::optional<QJsonArray>> openAddSitesDialog(const QJsonObject &host, SiteRowList rows = {},
                                                          const QJsonArray &groupIds = {});
// The saved website (web of web.edit).
QCoro::Task<std::optional<QJsonObject>> openEditSiteDialog(qint64 websiteId);
// Always a map: the web of the last successful reset, empty when none was made.
QCoro::Task<QJsonObject> openSiteAdminDialog(const QJsonObject &website);
// Returns nothing; imported websites reach the list by its refresh.
QCoro::Task<> openImportSitesDialog();
// True after a successful export; nothing (not false) when cancelled.
QCoro::Task<std::optional<bool>> openExportPackageDialog(qint64 websiteId);
// The chosen record (the same map that was passed in).
QCoro::Task<std::optional<QJsonObject>> openSelectableListDialog(const QString &title, QWidget *emptyView,
                                                                 const QJsonArray &records,
                                                                 SelectableListOptions options = {});

// AI writing and publishing.
// The saved account, {"is_del": true} after a delete.
QCoro::Task<std::optional<QJsonObject>> openApiAccountDialog(const QJsonObject &account, ApiAccountOptions options = {});
// {"api_id": id}.
QCoro::Task<std::optional<QJsonObject>> openGptSelectDialog();
// The TranslationChoice {"api_name", "lan_from", "lan_to"}.
QCoro::Task<std::optional<QJsonObject>> openTranslationSelectDialog();
// The confirmed PublishSetup.
QCoro::Task<std::optional<QJsonObject>> openPublishTaskDialog(PublishTaskOptions options = {});
// The queued Article maps.
QCoro::Task<std::optional<QJsonArray>> openAiWritingDialog(const QJsonObject &data);
// The form {api_id, script, publish, rewrite, cate_keys, cate_list}.
QCoro::Task<std::optional<QJsonObject>> openRewriteSettingsDialog(const QString &title,
                                                                  RewriteSettingsOptions options = {});

// Article library.
// {reset, cate_keys, cate_list}.
QCoro::Task<std::optional<QJsonObject>> openCategoryPicker();
// The chosen ArticleCategory (the tree picker closes on a click outside it).
QCoro::Task<std::optional<QJsonObject>> openCategoryTreePicker();
// The ArticleExportForm.
QCoro::Task<std::optional<QJsonObject>> openArticleExportDialog();
// True after an import.
QCoro::Task<std::optional<bool>> openArticleImportDialog();
// The ImageInsertOptions.
QCoro::Task<std::optional<QJsonObject>> openImageInsertDialog();

// Ad codes.
// The CodeInsertOptions {group_ids, every, max}.
QCoro::Task<std::optional<QJsonObject>> openCodeInsertDialog();

// Product catalogue: both return nothing, also after their work succeeded.
QCoro::Task<> openPriceRuleDialog(const QJsonArray &productCheck, const QJsonArray &productUnCheck, qint64 cateId,
                                  qint64 tagId);
QCoro::Task<> openProductImportDialog();

// The builders of the dialogs. Each returns a new dialog (the window takes it over), given the
// launcher's arguments unchanged.
struct Factories
{
    std::function<DialogLayer *(const QJsonObject &host)> serverDialog;
    std::function<DialogLayer *(qint64 hostId)> panelAccountDialog;
    std::function<DialogLayer *(const QJsonObject &pair)> sshKeyDialog;
    std::function<QCoro::Task<std::optional<qint64>>(QPointer<QWidget> owner, QJsonValue preselected,
                                                     std::shared_ptr<bool> listOpened)>
        cloudflareAccountPicker;
    std::function<DialogLayer *(const QJsonObject &host, const SiteRowList &rows, const QJsonArray &groupIds)>
        addSitesDialog;
    std::function<DialogLayer *(qint64 websiteId)> editSiteDialog;
    std::function<DialogLayer *(const QJsonObject &website)> siteAdminDialog;
    std::function<DialogLayer *()> importSitesDialog;
    std::function<DialogLayer *(qint64 websiteId)> exportPackageDialog;
    std::function<DialogLayer *(const QString &title, QWidget *emptyView, const QJsonArray &records,
                                const SelectableListOptions &options)>
        selectableListDialog;
    std::function<DialogLayer *(const QJsonObject &account, const ApiAccountOptions &options)> apiAccountDialog;
    std::function<DialogLayer *()> gptSelectDialog;
    std::function<DialogLayer *()> translationSelectDialog;
    std::function<DialogLayer *(const PublishTaskOptions &options)> publishTaskDialog;
    std::function<DialogLayer *(const QJsonObject &data)> aiWritingDialog;
    std::function<DialogLayer *(const QString &title, const RewriteSettingsOptions &options)> rewriteSettingsDialog;
    std::function<DialogLayer *()> categoryPickerDialog;
    std::function<DialogLayer *()> categoryTreePickerDialog;
    std::function<DialogLayer *()> articleExportDialog;
    std::function<DialogLayer *()> articleImportDialog;
    std::function<DialogLayer *()> imageInsertDialog;
    std::function<DialogLayer *()> codeInsertDialog;
    std::function<DialogLayer *(const QJsonArray &productCheck, const QJsonArray &productUnCheck, qint64 cateId,
                                qint64 tagId)>
        priceRuleDialog;
    std::function<DialogLayer *()> productImportDialog;
};

// The registry the launchers build their dialogs with.
Factories &factories();

} // namespace DialogLauncher

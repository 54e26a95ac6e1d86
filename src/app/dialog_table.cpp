/*
 * Fills the launcher's factory slots with functions that build the concrete dialogs. Code that
 * opens a dialog goes through DialogLauncher and sees only DialogLayer, so the feature modules'
 * dialog headers are needed here and not at the call sites. The slots are shared state reached
 * through DialogLauncher::factories(), and they have to be filled before the first launcher runs.
 */
#include "app/dialog_table.h"

#include "articles/ui/article_export_dialog.h"
#include "articles/ui/article_import_dialog.h"
#include "articles/ui/category_picker_dialog.h"
#include "articles/ui/category_tree_picker_dialog.h"
#include "articles/ui/image_insert_dialog.h"
#include "building/ui/export_package_dialog.h"
#include "codes/ui/code_insert_dialog.h"
#include "common/dialogs/dialog_launcher.h"
#include "common/dialogs/selectable_list_dialog.h"
#include "servers/ui/cloudflare_account_picker.h"
#include "servers/ui/panel_account_dialog.h"
#include "servers/ui/server_dialog.h"
#include "servers/ui/ssh_key_dialog.h"
#include "products/ui/price_rule_dialog.h"
#include "products/ui/product_import_dialog.h"
#include "sites/ui/import_sites_dialog.h"
#include "sites/ui/site_admin_dialog.h"
#include "sites/ui/add_sites_dialog.h"
#include "sites/ui/edit_site_dialog.h"
#include "writing/ui/ai_writing_dialog.h"
#include "writing/ui/api_account_dialog.h"
#include "writing/ui/gpt_select_dialog.h"
#include "writing/ui/publish_task_dialog.h"
#include "writing/ui/rewrite_settings_dialog.h"
#include "writing/ui/translation_select_dialog.h"

// Plain assignments, so a second call merely sets the same slots again. No dialog is built here;
// that happens each time a launcher calls its factory.
void installDialogTable()
{
    // Each dialog, once built, adds its factory here.
    DialogLauncher::Factories &factories = DialogLauncher::factories();
    // The lambdas capture nothing and create a new dialog per call, so no state carries over from
    // one opening to the next. The stated return type converts to the base class here, where the
    // concrete class is fully known. No parent is passed, so whoever calls the factory receives a
    // dialog that nothing owns yet.
    factories.serverDialog = [](const QJsonObject &host) -> DialogLayer * { return new ServerDialog(host); };
    factories.panelAccountDialog = [](qint64 hostId) -> DialogLayer * { return new PanelAccountDialog(hostId); };
    factories.sshKeyDialog = [](const QJsonObject &pair) -> DialogLayer * { return new SshKeyDialog(pair); };
    // This slot holds a function directly instead of a lambda that constructs a dialog, so
    // pickCloudflareAccount must keep the signature the slot declares.
    factories.cloudflareAccountPicker = &pickCloudflareAccount;
    factories.siteAdminDialog = [](const QJsonObject &website) -> DialogLayer * { return new SiteAdminDialog(website); };
    factories.importSitesDialog = []() -> DialogLayer * { return new ImportSitesDialog; };
    factories.addSitesDialog = [](const QJsonObject &host, const DialogLauncher::SiteRowList &rows,
                                  const QJsonArray &groupIds) -> DialogLayer * {
        return new AddSitesDialog(host, rows, groupIds);
    };
    // Only the id is handed over, not the website's record, unlike siteAdminDialog above, which
    // gets the whole object.
    factories.editSiteDialog = [](qint64 websiteId) -> DialogLayer * { return new EditSiteDialog(websiteId); };
    factories.codeInsertDialog = []() -> DialogLayer * { return new CodeInsertDialog; };
    factories.exportPackageDialog = [](qint64 websiteId) -> DialogLayer * { return new ExportPackageDialog(websiteId); };
    // Two arrays and then two ids of the same types stand side by side, so swapping a pair would
    // still compile. The order here must match both the slot and the PriceRuleDialog constructor.
    factories.priceRuleDialog = [](const QJsonArray &productCheck, const QJsonArray &productUnCheck, qint64 cateId,
                                   qint64 tagId) -> DialogLayer * {
        return new PriceRuleDialog(productCheck, productUnCheck, cateId, tagId);
    };
    factories.productImportDialog = []() -> DialogLayer * { return new ProductImportDialog; };
    // The launcher's options are unpacked field by field into the dialog's own argument structure.
    // A new option therefore has no effect until it is also copied here. Designated initialisers
    // must follow the order in which the structure declares its fields.
    factories.selectableListDialog = [](const QString &title, QWidget *emptyView, const QJsonArray &records,
                                        const DialogLauncher::SelectableListOptions &options) -> DialogLayer * {
        return new SelectableListDialog({.title = title,
                                         .emptyView = emptyView,
                                         .records = records,
                                         .width = options.width,
                                         .height = options.height,
                                         .onDelete = options.onDelete,
                                         .value = options.value});
    };
    factories.categoryPickerDialog = []() -> DialogLayer * { return new CategoryPickerDialog; };
    factories.categoryTreePickerDialog = []() -> DialogLayer * { return new CategoryTreePickerDialog; };
    factories.imageInsertDialog = []() -> DialogLayer * { return new ImageInsertDialog; };
    factories.articleExportDialog = []() -> DialogLayer * { return new ArticleExportDialog; };
    factories.articleImportDialog = []() -> DialogLayer * { return new ArticleImportDialog; };
    // Here the options structure is passed on whole, so a field added to it reaches the dialog
    // without a change to this table.
    factories.apiAccountDialog = [](const QJsonObject &account,
                                    const DialogLauncher::ApiAccountOptions &options) -> DialogLayer * {
        return new ApiAccountDialog(account, options);
    };
    factories.gptSelectDialog = []() -> DialogLayer * { return new GptSelectDialog; };
    factories.translationSelectDialog = []() -> DialogLayer * { return new TranslationSelectDialog; };
    factories.publishTaskDialog = [](const DialogLauncher::PublishTaskOptions &options) -> DialogLayer * {
        return new PublishTaskDialog(options);
    };
    factories.aiWritingDialog = [](const QJsonObject &data) -> DialogLayer * { return new AiWritingDialog(data); };
    factories.rewriteSettingsDialog = [](const QString &title,
                                         const DialogLauncher::RewriteSettingsOptions &options) -> DialogLayer * {
        return new RewriteSettingsDialog(title, options);
    };
}

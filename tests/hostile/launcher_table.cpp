/*
 * Builds a table with an entry per dialog launcher, each pairing a check for its factory with a
 * call that opens it on sample arguments. Nothing opens while the table is built: the entries hold
 * lambdas that run when a caller invokes them. Separately, the members of the factories struct are
 * counted at compile time, so the table's length can be compared with that count and a forgotten
 * launcher shows up.
 */
#include "launcher_table.h"

#include "common/dialogs/dialog_launcher.h"
#include "common/navigation/navigation.h"

#include <QJsonArray>
#include <QWidget>
#include <QJsonObject>

namespace {

using DialogLauncher::factories;

// A launcher's task runs on by itself once started; nothing waits for it here.
template<typename Task>
void detach(Task task)
{
    // The task is taken by value, so this handle is destroyed on return; the launchers' tasks must
    // be able to go on without it. The macro keeps the unused parameter from raising a warning.
    Q_UNUSED(task);
}

// Converts to any member type of an aggregate, in unevaluated contexts only.
struct AnyMember
{
    // Has no body on purpose: the requires expression below checks whether the conversion would
    // compile and does not call it.
    template<typename T>
    operator T() const; // NOLINT(google-explicit-constructor)
};

// The number of members of an aggregate: the most initialisers its braces take.
template<typename Aggregate, typename... Members>
constexpr int memberCount()
{
    // Tries one initialiser more than so far and recurses while that compiles. For a struct of two
    // members, one and two initialisers fit and three do not, so the result is 2. The type must be
    // an aggregate, and an array member would count once per element, because its braces may be
    // left out.
    if constexpr (requires { Aggregate{Members{}..., AnyMember{}}; })
        return memberCount<Aggregate, Members..., AnyMember>();
    else
        return int(sizeof...(Members));
}

// The fields are filled by position, so the order here must follow the declaration of
// LauncherEntry. The two functions are taken by value and moved on, which saves a copy of what
// their lambdas capture.
LauncherEntry entry(const QString &name, const char *dialog, std::function<bool()> isBuilt, std::function<void()> open)
{
    return {name, QString::fromLatin1(dialog), std::move(isBuilt), std::move(open)};
}

} // namespace

// In each entry the name is that of the factory member its check reads, so it identifies the
// entry. The dialog class does not: SelectableListDialog appears twice. The checks look at the
// factories when called, so a factory set after the table was built still counts. A new member of
// Factories needs an entry here, with the class name as a literal.
QList<LauncherEntry> launcherTable()
{
    // Records as the back-end's demo data has them: the first of each kind has id 1.
    const QJsonObject website{{QStringLiteral("id"), 1}, {QStringLiteral("domain"), QStringLiteral("a.example.com")}};
    // The lambdas that need these records capture them by value, since they run after this
    // function has returned and its locals are gone. The domain and the address are ones reserved
    // for documentation, so they name no real site or machine.
    const QJsonObject host{{QStringLiteral("id"), 1}, {QStringLiteral("ip"), QStringLiteral("192.0.2.1")}};
    return {
        entry(QStringLiteral("serverDialog"), "ServerDialog", [] { return bool(factories().serverDialog); },
              [] { detach(DialogLauncher::openServerDialog()); }),
        entry(QStringLiteral("panelAccountDialog"), "PanelAccountDialog", [] { return bool(factories().panelAccountDialog); },
              [] { detach(DialogLauncher::openPanelAccountDialog(1)); }),
        entry(QStringLiteral("sshKeyDialog"), "SshKeyDialog", [] { return bool(factories().sshKeyDialog); },
              [] { detach(DialogLauncher::openSshKeyDialog()); }),
        entry(QStringLiteral("cloudflareAccountPicker"), "SelectableListDialog", [] { return bool(factories().cloudflareAccountPicker); },
              [] { detach(DialogLauncher::pickCloudflareAccount(QPointer<QWidget>(currentScreen()))); }),
        entry(QStringLiteral("addSitesDialog"), "AddSitesDialog", [] { return bool(factories().addSitesDialog); },
              [host] { detach(DialogLauncher::openAddSitesDialog(host)); }),
        entry(QStringLiteral("editSiteDialog"), "EditSiteDialog", [] { return bool(factories().editSiteDialog); },
              [] { detach(DialogLauncher::openEditSiteDialog(1)); }),
        entry(QStringLiteral("siteAdminDialog"), "SiteAdminDialog", [] { return bool(factories().siteAdminDialog); },
              [website] { detach(DialogLauncher::openSiteAdminDialog(website)); }),
        entry(QStringLiteral("importSitesDialog"), "ImportSitesDialog", [] { return bool(factories().importSitesDialog); },
              [] { detach(DialogLauncher::openImportSitesDialog()); }),
        entry(QStringLiteral("exportPackageDialog"), "ExportPackageDialog", [] { return bool(factories().exportPackageDialog); },
              [] { detach(DialogLauncher::openExportPackageDialog(1)); }),
        entry(QStringLiteral("selectableListDialog"), "SelectableListDialog", [] { return bool(factories().selectableListDialog); },
              [] {
                  // Built inside the lambda, so it needs no capture and is made afresh at each
                  // opening. One record is enough to give the list a row.
                  const QJsonArray records{QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("name"), QStringLiteral("一")}}};
                  detach(DialogLauncher::openSelectableListDialog(QStringLiteral("选择"), nullptr, records));
              }),
        entry(QStringLiteral("apiAccountDialog"), "ApiAccountDialog", [] { return bool(factories().apiAccountDialog); },
              [] { detach(DialogLauncher::openApiAccountDialog({{QStringLiteral("id"), 1}})); }),
        entry(QStringLiteral("gptSelectDialog"), "GptSelectDialog", [] { return bool(factories().gptSelectDialog); },
              [] { detach(DialogLauncher::openGptSelectDialog()); }),
        entry(QStringLiteral("translationSelectDialog"), "TranslationSelectDialog", [] { return bool(factories().translationSelectDialog); },
              [] { detach(DialogLauncher::openTranslationSelectDialog()); }),
        entry(QStringLiteral("publishTaskDialog"), "PublishTaskDialog", [] { return bool(factories().publishTaskDialog); },
              [] { detach(DialogLauncher::openPublishTaskDialog()); }),
        entry(QStringLiteral("aiWritingDialog"), "AiWritingDialog", [] { return bool(factories().aiWritingDialog); },
              [] { detach(DialogLauncher::openAiWritingDialog({})); }),
        entry(QStringLiteral("rewriteSettingsDialog"), "RewriteSettingsDialog", [] { return bool(factories().rewriteSettingsDialog); },
              [] { detach(DialogLauncher::openRewriteSettingsDialog(QStringLiteral("伪原创设置"))); }),
        entry(QStringLiteral("categoryPickerDialog"), "CategoryPickerDialog", [] { return bool(factories().categoryPickerDialog); },
              [] { detach(DialogLauncher::openCategoryPicker()); }),
        entry(QStringLiteral("categoryTreePickerDialog"), "CategoryTreePickerDialog", [] { return bool(factories().categoryTreePickerDialog); },
              [] { detach(DialogLauncher::openCategoryTreePicker()); }),
        entry(QStringLiteral("articleExportDialog"), "ArticleExportDialog", [] { return bool(factories().articleExportDialog); },
              [] { detach(DialogLauncher::openArticleExportDialog()); }),
        entry(QStringLiteral("articleImportDialog"), "ArticleImportDialog", [] { return bool(factories().articleImportDialog); },
              [] { detach(DialogLauncher::openArticleImportDialog()); }),
        entry(QStringLiteral("imageInsertDialog"), "ImageInsertDialog", [] { return bool(factories().imageInsertDialog); },
              [] { detach(DialogLauncher::openImageInsertDialog()); }),
        entry(QStringLiteral("codeInsertDialog"), "CodeInsertDialog", [] { return bool(factories().codeInsertDialog); },
              [] { detach(DialogLauncher::openCodeInsertDialog()); }),
        entry(QStringLiteral("priceRuleDialog"), "PriceRuleDialog", [] { return bool(factories().priceRuleDialog); },
              [] { detach(DialogLauncher::openPriceRuleDialog({}, {}, 0, 0)); }),
        entry(QStringLiteral("productImportDialog"), "ProductImportDialog", [] { return bool(factories().productImportDialog); },
              [] { detach(DialogLauncher::openProductImportDialog()); }),
    };
}

// Follows the struct by itself: adding a member to Factories raises this number at the next build,
// while the table stays as it was until an entry is added.
int factoryCount()
{
    return memberCount<DialogLauncher::Factories>();
}

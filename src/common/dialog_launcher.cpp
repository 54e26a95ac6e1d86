/*
 * Opens dialogs through a registry of factories, so that callers do not depend on the dialog
 * classes. An open function takes its factory from factories(), lets build make the dialog or a
 * placeholder, and hands it to an await helper that shows it and turns its closing QJsonValue into
 * the type the caller expects. pickCloudflareAccount is the exception, as its factory runs the
 * whole exchange and returns the task itself. Factories are looked up at the moment of the call,
 * so one registered later has no effect on a dialog already open.
 */
#include "common/dialog_launcher.h"

#include "common/dialog_layer.h"
#include "common/placeholder_dialog.h"

#include <QWidget>

namespace DialogLauncher {

namespace {

// The factory's dialog, or the placeholder named after the dialog not built yet.
template<typename Factory, typename... Args>
DialogLayer *build(const Factory &factory, const QString &name, const QJsonObject &shown, Args &&...args)
{
    // Both an unset factory and one that returns null end at the placeholder, so the await helpers
    // always get a dialog.
    if (factory) {
        if (DialogLayer *dialog = factory(std::forward<Args>(args)...))
            return dialog;
    }
    // The shown object is used only here; a real dialog gets the typed arguments instead.
    return new PlaceholderDialog(name, shown);
}

// An empty object still counts as an answer: {} gives an optional that holds an empty object,
// while null or any other type gives nullopt.
QCoro::Task<std::optional<QJsonObject>> awaitMap(DialogLayer *dialog)
{
    const QJsonValue result = co_await showDialog(dialog);
    if (result.isObject())
        co_return result.toObject();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QJsonArray>> awaitList(DialogLayer *dialog)
{
    const QJsonValue result = co_await showDialog(dialog);
    if (result.isArray())
        co_return result.toArray();
    co_return std::nullopt;
}

// There are three outcomes, so callers must look inside the optional: a dialog that answers false
// still gives an optional that has a value.
QCoro::Task<std::optional<bool>> awaitFlag(DialogLayer *dialog)
{
    const QJsonValue result = co_await showDialog(dialog);
    if (result.isBool())
        co_return result.toBool();
    co_return std::nullopt;
}

QCoro::Task<QJsonObject> awaitMapOrEmpty(DialogLayer *dialog)
{
    const QJsonValue result = co_await showDialog(dialog);
    // toObject() turns a result of any other type into an empty object, so the caller cannot tell
    // a missing answer from an empty one.
    co_return result.toObject();
}

QCoro::Task<> awaitClose(DialogLayer *dialog)
{
    co_await showDialog(dialog);
}

// Tests whether a value is present, not what it is: an optional holding 0 gives 0, and only an
// unset one gives null.
QJsonValue optionalValue(const auto &value)
{
    if (!value)
        return QJsonValue(QJsonValue::Null);
    return QJsonValue(*value);
}

} // namespace

Factories &factories()
{
    // Created on the first call, so code that registers factories during static initialisation
    // finds it ready whatever the order of the source files.
    static Factories registry;
    return registry;
}

QCoro::Task<std::optional<QJsonObject>> openServerDialog(const QJsonObject &host)
{
    // This is a plain function that returns the helper's task, not a coroutine: build runs before
    // it returns, and the task holds only the dialog pointer, not the reference to host. The other
    // open functions built on these helpers work the same way.
    return awaitMap(build(factories().serverDialog, QStringLiteral("ServerDialog"), {{QStringLiteral("values"), host}},
                          host));
}

QCoro::Task<std::optional<QJsonObject>> openPanelAccountDialog(qint64 hostId)
{
    return awaitMap(build(factories().panelAccountDialog, QStringLiteral("PanelAccountDialog"),
                          {{QStringLiteral("id"), hostId}}, hostId));
}

QCoro::Task<std::optional<QJsonObject>> openSshKeyDialog(const QJsonObject &pair)
{
    return awaitMap(build(factories().sshKeyDialog, QStringLiteral("SshKeyDialog"), {{QStringLiteral("values"), pair}},
                          pair));
}

QCoro::Task<std::optional<QJsonArray>> openAddSitesDialog(const QJsonObject &host, SiteRowList rows,
                                                          const QJsonArray &groupIds)
{
    // The placeholder gets a copy of the rows, or an empty array when the list is null; the
    // factory gets the handle as passed, null included.
    const QJsonObject shown{{QStringLiteral("host"), host},
                            {QStringLiteral("rows"), rows ? *rows : QJsonArray()},
                            {QStringLiteral("gids"), groupIds}};
    return awaitList(build(factories().addSitesDialog, QStringLiteral("AddSitesDialog"), shown, host, rows, groupIds));
}

QCoro::Task<std::optional<QJsonObject>> openEditSiteDialog(qint64 websiteId)
{
    return awaitMap(build(factories().editSiteDialog, QStringLiteral("EditSiteDialog"), {{QStringLiteral("id"), websiteId}},
                          websiteId));
}

QCoro::Task<QJsonObject> openSiteAdminDialog(const QJsonObject &website)
{
    // With no object as result the caller gets {} rather than nullopt, so it has to check for the
    // keys it needs.
    return awaitMapOrEmpty(build(factories().siteAdminDialog, QStringLiteral("SiteAdminDialog"),
                                 {{QStringLiteral("web"), website}}, website));
}

QCoro::Task<> openImportSitesDialog()
{
    return awaitClose(build(factories().importSitesDialog, QStringLiteral("ImportSitesDialog"), {}));
}

QCoro::Task<std::optional<bool>> openExportPackageDialog(qint64 websiteId)
{
    return awaitFlag(build(factories().exportPackageDialog, QStringLiteral("ExportPackageDialog"),
                           {{QStringLiteral("id"), websiteId}}, websiteId));
}

QCoro::Task<std::optional<qint64>> pickCloudflareAccount(QPointer<QWidget> owner, QJsonValue preselected,
                                                         std::shared_ptr<bool> listOpened)
{
    // No placeholder stands in for this picker: without a factory the task finishes at once with
    // nullopt.
    if (!factories().cloudflareAccountPicker) {
        // The flag is optional for the caller; false records that no picker ran on this path.
        if (listOpened)
            *listOpened = false;
        // The lambda is a coroutine called on the spot, which leaves the outer function free to
        // return the factory's task directly. It captures nothing, so its task does not depend on
        // the temporary lambda staying alive.
        return []() -> QCoro::Task<std::optional<qint64>> { co_return std::nullopt; }();
    }
    // The QPointer turns null if the owner widget is destroyed while the picker is still running.
    return factories().cloudflareAccountPicker(std::move(owner), std::move(preselected), std::move(listOpened));
}

QCoro::Task<std::optional<QJsonObject>> openSelectableListDialog(const QString &title, QWidget *emptyView,
                                                                 const QJsonArray &records,
                                                                 SelectableListOptions options)
{
    // A callback cannot be stored in JSON, so only its presence is shown. An undefined value is
    // turned into null because QJsonObject does not store undefined, and the key would be missing.
    const QJsonObject shown{{QStringLiteral("title"), title},
                            {QStringLiteral("records"), records},
                            {QStringLiteral("width"), options.width},
                            {QStringLiteral("height"), options.height},
                            {QStringLiteral("on_delete"), bool(options.onDelete)},
                            {QStringLiteral("value"), options.value.isUndefined() ? QJsonValue() : options.value}};
    // Must come before the parent check: a dialog that takes emptyView into its own widgets has
    // given it a parent by then, and only a view still without one is attached below.
    DialogLayer *dialog = build(factories().selectableListDialog, QStringLiteral("SelectableListDialog"), shown, title,
                                emptyView, records, options);
    // The placeholder does not show the empty view: it goes with the dialog.
    if (emptyView && !emptyView->parent())
        emptyView->setParent(dialog);
    // Shown only once emptyView has a parent, so a view attached above is deleted along with the
    // dialog.
    return awaitMap(dialog);
}

QCoro::Task<std::optional<QJsonObject>> openApiAccountDialog(const QJsonObject &account, ApiAccountOptions options)
{
    return awaitMap(build(factories().apiAccountDialog, QStringLiteral("ApiAccountDialog"),
                          {{QStringLiteral("account"), account},
                           {QStringLiteral("addMode"), options.addMode},
                           {QStringLiteral("allowDelete"), options.allowDelete}},
                          account, options));
}

QCoro::Task<std::optional<QJsonObject>> openGptSelectDialog()
{
    return awaitMap(build(factories().gptSelectDialog, QStringLiteral("GptSelectDialog"), {}));
}

QCoro::Task<std::optional<QJsonObject>> openTranslationSelectDialog()
{
    return awaitMap(build(factories().translationSelectDialog, QStringLiteral("TranslationSelectDialog"), {}));
}

QCoro::Task<std::optional<QJsonObject>> openPublishTaskDialog(PublishTaskOptions options)
{
    // The placeholder shows the options as separate keys, while the factory receives the struct
    // whole.
    return awaitMap(build(factories().publishTaskDialog, QStringLiteral("PublishTaskDialog"),
                          {{QStringLiteral("values"), options.values},
                           {QStringLiteral("scheduleRequired"), options.scheduleRequired}},
                          options));
}

QCoro::Task<std::optional<QJsonArray>> openAiWritingDialog(const QJsonObject &data)
{
    return awaitList(build(factories().aiWritingDialog, QStringLiteral("AiWritingDialog"), {{QStringLiteral("data"), data}},
                           data));
}

QCoro::Task<std::optional<QJsonObject>> openRewriteSettingsDialog(const QString &title, RewriteSettingsOptions options)
{
    // Settings left unset appear in the placeholder as null through optionalValue, which keeps
    // them apart from empty ones.
    return awaitMap(build(factories().rewriteSettingsDialog, QStringLiteral("RewriteSettingsDialog"),
                          {{QStringLiteral("title"), title},
                           {QStringLiteral("api_id"), optionalValue(options.apiId)},
                           {QStringLiteral("script"), optionalValue(options.script)},
                           {QStringLiteral("cate_keys"), optionalValue(options.cateKeys)}},
                          title, options));
}

QCoro::Task<std::optional<QJsonObject>> openCategoryPicker()
{
    return awaitMap(build(factories().categoryPickerDialog, QStringLiteral("CategoryPickerDialog"), {}));
}

QCoro::Task<std::optional<QJsonObject>> openCategoryTreePicker()
{
    return awaitMap(build(factories().categoryTreePickerDialog, QStringLiteral("CategoryTreePickerDialog"), {}));
}

QCoro::Task<std::optional<QJsonObject>> openArticleExportDialog()
{
    return awaitMap(build(factories().articleExportDialog, QStringLiteral("ArticleExportDialog"), {}));
}

QCoro::Task<std::optional<bool>> openArticleImportDialog()
{
    return awaitFlag(build(factories().articleImportDialog, QStringLiteral("ArticleImportDialog"), {}));
}

QCoro::Task<std::optional<QJsonObject>> openImageInsertDialog()
{
    return awaitMap(build(factories().imageInsertDialog, QStringLiteral("ImageInsertDialog"), {}));
}

QCoro::Task<std::optional<QJsonObject>> openCodeInsertDialog()
{
    return awaitMap(build(factories().codeInsertDialog, QStringLiteral("CodeInsertDialog"), {}));
}

QCoro::Task<> openPriceRuleDialog(const QJsonArray &productCheck, const QJsonArray &productUnCheck, qint64 cateId,
                                  qint64 tagId)
{
    // The two arrays share a type, and so do the two ids, so a swapped pair would still compile:
    // keep the order in step with the factory's parameters.
    return awaitClose(build(factories().priceRuleDialog, QStringLiteral("PriceRuleDialog"),
                            {{QStringLiteral("product_check"), productCheck},
                             {QStringLiteral("product_un_check"), productUnCheck},
                             {QStringLiteral("cate_id"), cateId},
                             {QStringLiteral("tag_id"), tagId}},
                            productCheck, productUnCheck, cateId, tagId));
}

QCoro::Task<> openProductImportDialog()
{
    // The task carries no value, so the caller learns that the dialog has finished but not what it
    // answered.
    return awaitClose(build(factories().productImportDialog, QStringLiteral("ProductImportDialog"), {}));
}

} // namespace DialogLauncher

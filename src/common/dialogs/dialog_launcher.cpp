/*
 * Opens dialogs through a registry of factories, so that callers need not know the dialog classes.
 * Apart from the Cloudflare picker, whose factory returns a task itself, a launcher gives its
 * arguments to build() and passes the dialog, or null, to the await helper for its kind of result.
 * The helper waits in showDialog() and converts the JSON value; a value of another type counts as
 * no result. The registry is read at each call, so a factory has to be set before its launcher is
 * used.
 */
#include "common/dialogs/dialog_launcher.h"

#include "common/dialogs/dialog_layer.h"

#include <QWidget>

namespace DialogLauncher {

namespace {

// The factory's dialog; none when no factory is set (nor one that builds a dialog).
template<typename Factory, typename... Args>
DialogLayer *build(const Factory &factory, Args &&...args)
{
    // Calling an empty std::function would throw, so an unset factory becomes a null dialog, which
    // the await helpers accept.
    if (!factory)
        return nullptr;
    return factory(std::forward<Args>(args)...);
}

// Each wait below answers nothing at once when there is no dialog.
QCoro::Task<std::optional<QJsonObject>> awaitMap(DialogLayer *dialog)
{
    if (!dialog)
        co_return std::nullopt;
    const QJsonValue result = co_await showDialog(dialog);
    // An empty object is still an answer and is returned as one; only a value that is not an
    // object becomes nothing.
    if (result.isObject())
        co_return result.toObject();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QJsonArray>> awaitList(DialogLayer *dialog)
{
    if (!dialog)
        co_return std::nullopt;
    const QJsonValue result = co_await showDialog(dialog);
    if (result.isArray())
        co_return result.toArray();
    co_return std::nullopt;
}

QCoro::Task<std::optional<bool>> awaitFlag(DialogLayer *dialog)
{
    if (!dialog)
        co_return std::nullopt;
    const QJsonValue result = co_await showDialog(dialog);
    // Keeps a false the dialog answered with apart from a dialog closed without an answer.
    if (result.isBool())
        co_return result.toBool();
    co_return std::nullopt;
}

QCoro::Task<QJsonObject> awaitMapOrEmpty(DialogLayer *dialog)
{
    if (!dialog)
        co_return QJsonObject();
    const QJsonValue result = co_await showDialog(dialog);
    // toObject() gives an empty object for any other type, so no check is needed.
    co_return result.toObject();
}

QCoro::Task<> awaitClose(DialogLayer *dialog)
{
    if (!dialog)
        co_return;
    co_await showDialog(dialog);
}

} // namespace

Factories &factories()
{
    // Built on the first call, so a dialog may register its factory even while other static
    // objects are still being initialised.
    static Factories registry;
    return registry;
}

QCoro::Task<std::optional<QJsonObject>> openServerDialog(const QJsonObject &host)
{
    // The launcher is a plain function, not a coroutine: the factory runs during the call, while
    // the reference to host is still good, and only the dialog pointer goes into the waiting
    // coroutine. The other launchers that use build() work the same way.
    return awaitMap(build(factories().serverDialog, host));
}

QCoro::Task<std::optional<QJsonObject>> openPanelAccountDialog(qint64 hostId)
{
    return awaitMap(build(factories().panelAccountDialog, hostId));
}

QCoro::Task<std::optional<QJsonObject>> openSshKeyDialog(const QJsonObject &pair)
{
    return awaitMap(build(factories().sshKeyDialog, pair));
}

QCoro::Task<std::optional<QJsonArray>> openAddSitesDialog(const QJsonObject &host, SiteRowList rows,
                                                          const QJsonArray &groupIds)
{
    return awaitList(build(factories().addSitesDialog, host, rows, groupIds));
}

QCoro::Task<std::optional<QJsonObject>> openEditSiteDialog(qint64 websiteId)
{
    return awaitMap(build(factories().editSiteDialog, websiteId));
}

QCoro::Task<QJsonObject> openSiteAdminDialog(const QJsonObject &website)
{
    return awaitMapOrEmpty(build(factories().siteAdminDialog, website));
}

QCoro::Task<> openImportSitesDialog()
{
    return awaitClose(build(factories().importSitesDialog));
}

QCoro::Task<std::optional<bool>> openExportPackageDialog(qint64 websiteId)
{
    return awaitFlag(build(factories().exportPackageDialog, websiteId));
}

QCoro::Task<std::optional<qint64>> pickCloudflareAccount(QPointer<QWidget> owner, QJsonValue preselected,
                                                         std::shared_ptr<bool> listOpened)
{
    // This factory returns a task instead of a dialog, so build() cannot serve it and the unset
    // case is handled here. listOpened is cleared to tell the caller that no list was shown.
    if (!factories().cloudflareAccountPicker) {
        if (listOpened)
            *listOpened = false;
        // This function is not a coroutine, so a small one is run on the spot to get a finished
        // task. It captures nothing, so it does not matter that the lambda is gone afterwards.
        return []() -> QCoro::Task<std::optional<qint64>> { co_return std::nullopt; }();
    }
    return factories().cloudflareAccountPicker(std::move(owner), std::move(preselected), std::move(listOpened));
}

QCoro::Task<std::optional<QJsonObject>> openSelectableListDialog(const QString &title, QWidget *emptyView,
                                                                 const QJsonArray &records,
                                                                 SelectableListOptions options)
{
    // The dialog is kept in a variable because the ownership of emptyView must be settled before
    // the wait begins. A parent set by now shows that the factory has already placed the view.
    DialogLayer *dialog = build(factories().selectableListDialog, title, emptyView, records, options);
    // An empty view that no dialog took over goes with the dialog, or at once without one.
    if (emptyView && !emptyView->parent()) {
        if (dialog)
            emptyView->setParent(dialog);
        else
            delete emptyView;
    }
    return awaitMap(dialog);
}

QCoro::Task<std::optional<QJsonObject>> openApiAccountDialog(const QJsonObject &account, ApiAccountOptions options)
{
    return awaitMap(build(factories().apiAccountDialog, account, options));
}

QCoro::Task<std::optional<QJsonObject>> openGptSelectDialog()
{
    return awaitMap(build(factories().gptSelectDialog));
}

QCoro::Task<std::optional<QJsonObject>> openTranslationSelectDialog()
{
    return awaitMap(build(factories().translationSelectDialog));
}

QCoro::Task<std::optional<QJsonObject>> openPublishTaskDialog(PublishTaskOptions options)
{
    // options lives only until this call returns, so the factory must copy whatever its dialog
    // keeps.
    return awaitMap(build(factories().publishTaskDialog, options));
}

QCoro::Task<std::optional<QJsonArray>> openAiWritingDialog(const QJsonObject &data)
{
    return awaitList(build(factories().aiWritingDialog, data));
}

QCoro::Task<std::optional<QJsonObject>> openRewriteSettingsDialog(const QString &title, RewriteSettingsOptions options)
{
    return awaitMap(build(factories().rewriteSettingsDialog, title, options));
}

QCoro::Task<std::optional<QJsonObject>> openCategoryPicker()
{
    return awaitMap(build(factories().categoryPickerDialog));
}

QCoro::Task<std::optional<QJsonObject>> openCategoryTreePicker()
{
    return awaitMap(build(factories().categoryTreePickerDialog));
}

QCoro::Task<std::optional<QJsonObject>> openArticleExportDialog()
{
    return awaitMap(build(factories().articleExportDialog));
}

QCoro::Task<std::optional<bool>> openArticleImportDialog()
{
    return awaitFlag(build(factories().articleImportDialog));
}

QCoro::Task<std::optional<QJsonObject>> openImageInsertDialog()
{
    return awaitMap(build(factories().imageInsertDialog));
}

QCoro::Task<std::optional<QJsonObject>> openCodeInsertDialog()
{
    return awaitMap(build(factories().codeInsertDialog));
}

QCoro::Task<> openPriceRuleDialog(const QJsonArray &productCheck, const QJsonArray &productUnCheck, qint64 cateId,
                                  qint64 tagId)
{
    // Whatever value the dialog finishes with is dropped. The caller learns only that the wait is
    // over, which with no factory set is at once.
    return awaitClose(build(factories().priceRuleDialog, productCheck, productUnCheck, cateId, tagId));
}

QCoro::Task<> openProductImportDialog()
{
    return awaitClose(build(factories().productImportDialog));
}

} // namespace DialogLauncher

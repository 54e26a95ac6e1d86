/*
 * Runs the article list's bulk actions as coroutines started by taps. The selection-based ones
 * follow one path: refuse while the same action runs or nothing is selected, hold the action's
 * name in the running set, await a dialog, copy the selection, filter and affected ids from the
 * page's model, then await the back-end. A good reply is applied to the model through the page.
 * Bar and page can be destroyed during a wait, so guarded pointers are tested before work goes on
 * with them.
 */
#include "articles/ui/article_bulk_bar.h"

#include "articles/article_list_model.h"
#include "articles/article_requests.h"
#include "articles/ui/article_icons.h"
#include "articles/ui/article_list_page.h"
#include "base/json_read.h"
#include "common/dialogs/alert_dialog.h"
#include "common/dialogs/common_actions.h"
#include "common/dialogs/dialog_launcher.h"
#include "common/dialogs/dialog_parts.h"
#include "common/pictures/icons.h"
#include "common/navigation/navigation.h"
#include "common/overlay/overlay.h"
#include "common/style/style.h"
#include "common/style/tap_area.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
// More changed articles than this reload the list instead of being fetched again.
constexpr qsizetype kRefreshLimit = 100;

// The changed articles fetched again (built outside the coroutine: g++ 12 cannot build an
// aggregate with list defaults in a coroutine frame).
ArticleSearch refreshSearch(const QList<qint64> &ids)
{
    ArticleSearch search;
    search.ids = ids;
    return search;
}

QStringList textsOf(const QJsonValue &list)
{
    return JsonRead::textList(list);
}
} // namespace

// The set keeps a name once, so with two holds of one action the first to end would free it for
// both. Callers therefore test isRunning first, with no wait between the test and the hold.
ArticleBulkBar::Hold::Hold(ArticleBulkBar *bar, QString action) : m_bar(bar), m_action(std::move(action))
{
    m_bar->m_running.insert(m_action);
}

ArticleBulkBar::Hold::~Hold()
{
    // The coroutine can outlive the bar; the pointer is null then and there is no set left to
    // update.
    if (m_bar)
        m_bar->m_running.remove(m_action);
}

ArticleBulkBar::ArticleBulkBar(ArticleListPage *page, QWidget *selectAllBox, QWidget *parent)
    : QWidget(parent), m_page(page), m_selectAll(selectAllBox)
{
    setObjectName(QStringLiteral("articleBottomBar"));
    setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(15, 12, 15, 12);
    layout->setSpacing(10);
    // Adding the box to the layout makes this bar its parent, though the page passed it in.
    if (m_selectAll)
        layout->addWidget(m_selectAll);
    layout->addSpacing(6);

    const QColor accent = Style::indigoAccent;
    // Braced initialisers are evaluated from left to right and addAction appends to the layout at
    // each call, so the order written here is the order on the bar. An action listed here is also
    // one that setTab hides on the task tab.
    m_listActions = {
        addAction(QStringLiteral("bulkDelete"), QStringLiteral("删除"), QStringLiteral("delete"), Style::redAccent,
                  &ArticleBulkBar::startDelete),
        addAction(QStringLiteral("bulkPublish"), QStringLiteral("发布到网站"), QStringLiteral("send"), accent,
                  &ArticleBulkBar::startPublish),
        addAction(QStringLiteral("bulkExport"), QStringLiteral("导出"), QStringLiteral("export"), accent,
                  &ArticleBulkBar::startExport),
        addAction(QStringLiteral("bulkCategories"), QStringLiteral("分类"), QStringLiteral("folder_label"), accent,
                  &ArticleBulkBar::startCategories),
        addAction(QStringLiteral("bulkHumanise"), QStringLiteral("人性化"), QStringLiteral("person"), accent,
                  &ArticleBulkBar::startHumanise),
        addAction(QStringLiteral("bulkRewrite"), QStringLiteral("改写"), QStringLiteral("rewrite"), accent,
                  &ArticleBulkBar::startRewrite),
        addAction(QStringLiteral("bulkImages"), QStringLiteral("配图"), QStringLiteral("picture"), accent,
                  &ArticleBulkBar::startImages),
        addAction(QStringLiteral("bulkCodes"), QStringLiteral("代码"), QStringLiteral("brackets"), accent,
                  &ArticleBulkBar::startCodes),
    };
    m_stop = addAction(QStringLiteral("bulkStop"), QStringLiteral("停止任务"), QStringLiteral("stop_square"),
                       Style::redAccent, &ArticleBulkBar::startStop);
    layout->addStretch(1);

    // This link and the write button stay out of the bar's layout, so setTab does not touch them;
    // they are handed out by importLink() and writeButton().
    m_import = UiHelpers::labelledTapRow(UiHelpers::iconPicture(articleIcon(QStringLiteral("file_in"), accent)),
                                         [this] { runImport(); },
                                         UiHelpers::plainText(QStringLiteral("导入"), {}, 1, accent),
                                         QMargins(6, 4, 6, 4), QStringLiteral("导入文章"), 3);
    m_import->setObjectName(QStringLiteral("importArticlesLink"));
    m_write = DialogParts::actionButton(QStringLiteral("写文章"), QStringLiteral("primary"),
                                        QStringLiteral("writeArticlesButton"));
    connect(m_write, &QPushButton::clicked, this, [this] { runWrite(); });
    // Gives the buttons a consistent state before the page picks a tab; without it the list
    // actions and the stop button would stand side by side.
    setTab(0);
}

// Appends through layout(), so the bar's layout must exist before the first call. The action is a
// plain void member: the start... wrappers drop the task object, and the coroutine runs on without
// it.
TapArea *ArticleBulkBar::addAction(const QString &name, const QString &text, const QString &icon,
                                   const QColor &color, void (ArticleBulkBar::*run)())
{
    const QIcon drawn = icon == QStringLiteral("delete") ? commonIcon(icon, color) : articleIcon(icon, color);
    TapArea *area = UiHelpers::labelledTapRow(UiHelpers::iconPicture(drawn), [this, run] { (this->*run)(); },
                                              UiHelpers::plainText(text, {}, 1, color), QMargins(6, 4, 6, 4), {}, 4);
    area->setObjectName(name);
    layout()->addWidget(area);
    return area;
}

// Switches the action areas only; the select-all box stays as it is on each tab.
void ArticleBulkBar::setTab(int tab)
{
    const bool tasks = tab == ArticleListModel::Tasks;
    for (TapArea *area : std::as_const(m_listActions))
        area->setVisible(!tasks);
    m_stop->setVisible(tasks);
}

// More than a test, since it shows a toast on failure. Callers place it after isRunning, where the
// short circuit keeps a repeated press silent. A page that is gone counts as no selection.
bool ArticleBulkBar::hasSelection() const
{
    if (m_page && !m_page->model().selection().isEmpty())
        return true;
    showInfoToast(QStringLiteral("请选择文章"));
    return false;
}

bool ArticleBulkBar::pageShown() const
{
    return m_page && currentScreen() == m_page;
}

// The texts are taken by value so that they live in the coroutine's frame across the wait. The
// dialog's result is a JSON value, and only the confirm button finishes with true; a null or any
// other value counts as a refusal.
QCoro::Task<bool> ArticleBulkBar::confirm(QString title, QString message, QString confirmText)
{
    ConfirmDialogOptions options{
        .title = title,
        .message = message,
        .confirmText = confirmText,
        .onConfirm = [](AlertDialog *alert) { alert->finish(true); },
    };
    const QJsonValue confirmed = co_await showConfirmDialog(m_page.data(), std::move(options));
    co_return confirmed == QJsonValue(true);
}

QCoro::Task<> ArticleBulkBar::runDelete()
{
    QPointer self(this);
    if (isRunning(QStringLiteral("delete")) || !hasSelection())
        co_return;
    Hold hold(this, QStringLiteral("delete"));
    const bool confirmed =
        co_await confirm(QStringLiteral("删除文章"), QStringLiteral("此操作无法撤销，是否确认删除选中文章？"),
                         QStringLiteral("确定"));
    if (!self || !confirmed || !m_page)
        co_return;
    showStatusToastFor(m_page);
    // Read after the confirmation, so the request carries the ticks as they are now, and kept as
    // copies, because the model can change while the reply is awaited. The rows removed later are
    // thus the ones chosen at the time of the request.
    const SelectionState selection = m_page->model().selection();
    const ArticleFilter filter = m_page->model().filter();
    const QList<qint64> chosen = m_page->model().selectedIds();
    const BackendReply reply = co_await deleteArticles(selection, filter);
    if (!self || !m_page)
        co_return;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    // The function refers to a local of this coroutine, so it is valid only while this frame lives
    // and must not be stored by reference elsewhere.
    m_page->changeModel([&chosen](ArticleListModel &model) {
        model.removeRows(chosen);
        model.clearSelection();
    });
    if (selection.check_all) {
        // Every article of the filter went, also those not loaded yet: what is left, and how
        // many, only the back-end knows.
        const ArticleListModel::Outcome outcome = co_await m_page->loadArticlePage(1);
        if (!self || outcome != ArticleListModel::Outcome::Applied)
            co_return;
    }
    dismissStatusToast();
}

QCoro::Task<> ArticleBulkBar::runPublish()
{
    QPointer self(this);
    if (isRunning(QStringLiteral("publish")) || !hasSelection())
        co_return;
    Hold hold(this, QStringLiteral("publish"));
    // An empty optional means that the dialog gave no settings; the coroutine then ends before
    // anything is sent, and its hold frees the button.
    const std::optional<QJsonObject> setup = co_await DialogLauncher::openPublishTaskDialog();
    if (!self || !setup || !m_page)
        co_return;
    showStatusToastFor(m_page, QStringLiteral("正在加入发布任务"));
    const SelectionState selection = m_page->model().selection();
    const ArticleFilter filter = m_page->model().filter();
    const QList<qint64> chosen = m_page->model().selectedIds();
    const BackendReply reply = co_await addArticlePublish(selection, filter, *setup);
    if (!self || !m_page)
        co_return;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    showSuccessToast(QStringLiteral("成功添加发布任务"));
    // A hand-off is told to the model with handedOff, not with the removeRows used for a delete.
    m_page->changeModel([&chosen](ArticleListModel &model) { model.handedOff(chosen); });
    co_await reloadAfterHandOff(selection, filter);
}

QCoro::Task<> ArticleBulkBar::runExport()
{
    QPointer self(this);
    if (isRunning(QStringLiteral("export")) || !hasSelection())
        co_return;
    Hold hold(this, QStringLiteral("export"));
    const std::optional<QJsonObject> form = co_await DialogLauncher::openArticleExportDialog();
    if (!self || !form || !m_page)
        co_return;
    showStatusToastFor(m_page, QStringLiteral("导出并保存") + JsonRead::text(form->value(QStringLiteral("ext"))));
    const SelectionState selection = m_page->model().selection();
    const ArticleFilter filter = m_page->model().filter();
    // The export takes its ids from exportedIds where the other hand-off uses selectedIds, so the
    // rows updated below are those the model counts as exported.
    const QList<qint64> exported = m_page->model().exportedIds();
    const BackendReply reply = co_await exportArticles(selection, filter, *form);
    if (!self || !m_page)
        co_return;
    if (!reply.ok()) {
        showInfoToast(reply.msg());
        co_return;
    }
    showInfoToast(QStringLiteral("导出完成，文件保存在 ") + reply.text(QStringLiteral("export_path")));
    m_page->changeModel([&exported](ArticleListModel &model) { model.handedOff(exported); });
    co_await reloadAfterHandOff(selection, filter);
}

// For ticks without select-all, or on another tab, this does nothing and the caller's handedOff is
// the whole update. The tab comes from the filter sent with the request, since the model's own may
// have changed while the reply was awaited. Both arguments are copies for the same reason.
QCoro::Task<> ArticleBulkBar::reloadAfterHandOff(SelectionState selection, ArticleFilter filter)
{
    // Every draft of the filter left the tab, also those not loaded yet: what is left, and how
    // many, only the back-end knows.
    if (selection.check_all && filter.tab == ArticleListModel::Drafts && m_page)
        co_await m_page->loadArticlePage(1);
}

QCoro::Task<> ArticleBulkBar::runCategories()
{
    QPointer self(this);
    if (isRunning(QStringLiteral("categories")) || !hasSelection())
        co_return;
    Hold hold(this, QStringLiteral("categories"));
    const std::optional<QJsonObject> picked = co_await DialogLauncher::openCategoryPicker();
    if (!self || !picked || !m_page)
        co_return;
    showStatusToastFor(m_page);
    const SelectionState selection = m_page->model().selection();
    const ArticleFilter filter = m_page->model().filter();
    // A result without a reset entry counts as false.
    const bool reset = JsonRead::boolean(picked->value(QStringLiteral("reset")), false);
    const QStringList keys = textsOf(picked->value(QStringLiteral("cate_keys")));
    const BackendReply reply = co_await setArticleCategories(selection, filter, reset, keys);
    if (!self || !m_page)
        co_return;
    if (!reply.ok()) {
        showInfoToast(reply.msg());
        co_return;
    }
    // The model is left alone: after a category change the rows and their ticks stay, so another
    // action can follow on the same selection.
    dismissStatusToast();
}

// There is nothing to set up, so a confirmation stands in for the settings dialog and sendTask
// gets an empty argument. The hold lasts until sendTask has ended, because that call is awaited.
QCoro::Task<> ArticleBulkBar::runHumanise()
{
    QPointer self(this);
    if (isRunning(QStringLiteral("humanise")) || !hasSelection())
        co_return;
    Hold hold(this, QStringLiteral("humanise"));
    const bool confirmed =
        co_await confirm(QStringLiteral("文章人性化"), QStringLiteral("人性化所选文章防止AI检测，提升收录。"),
                         QStringLiteral("确定"));
    if (!self || !confirmed || !m_page)
        co_return;
    // Without the busy overlay.
    co_await sendTask(QStringLiteral("人性化"), QString(), false);
}

// Serves two buttons. The action is also the name held, so a rewrite and an image task do not
// block each other, but neither can be started twice. A value other than "rewrite" takes the image
// path: "images" opens the image dialog and queues "配图".
QCoro::Task<> ArticleBulkBar::runQueuedTask(QString action)
{
    QPointer self(this);
    if (isRunning(action) || !hasSelection())
        co_return;
    Hold hold(this, action);
    const bool rewrite = action == QStringLiteral("rewrite");
    std::optional<QJsonObject> settings;
    if (rewrite) {
        const std::optional<QJsonObject> chosen = co_await DialogLauncher::openRewriteSettingsDialog(
            QStringLiteral("智能改写"));
        settings = chosen;
    } else {
        const std::optional<QJsonObject> chosen = co_await DialogLauncher::openImageInsertDialog();
        settings = chosen;
    }
    if (!self || !settings || !m_page)
        co_return;
    const QString name = rewrite ? QStringLiteral("改写") : QStringLiteral("配图");
    // The dialog's object travels as compact JSON text, because sendTask takes its argument as a
    // string.
    co_await sendTask(name, JsonText::compact(*settings), true);
}

// Tests neither isRunning nor the selection and takes no hold of its own: its callers have done so
// and keep their hold while they await it. The name serves twice, as the task asked of the
// back-end and as the mark put on the rows.
QCoro::Task<> ArticleBulkBar::sendTask(QString name, QString arg, bool busy)
{
    QPointer self(this);
    if (!m_page)
        co_return;
    if (busy)
        showStatusToastFor(m_page);
    const SelectionState selection = m_page->model().selection();
    const ArticleFilter filter = m_page->model().filter();
    const QList<qint64> chosen = m_page->model().selectedIds();
    const BackendReply reply = co_await addArticleTask(selection, filter, name, arg);
    if (!self || !m_page)
        co_return;
    if (!reply.ok()) {
        showInfoToast(reply.msg());
        co_return;
    }
    // Only a busy call has put a status toast up. Without this test a humanise task could take
    // down the toast of another action that is still running.
    if (busy)
        dismissStatusToast();
    m_page->changeModel([&chosen, &name](ArticleListModel &model) { model.queuedTask(chosen, name); });
}

QCoro::Task<> ArticleBulkBar::runCodes()
{
    QPointer self(this);
    if (isRunning(QStringLiteral("codes")) || !hasSelection())
        co_return;
    Hold hold(this, QStringLiteral("codes"));
    const std::optional<QJsonObject> options = co_await DialogLauncher::openCodeInsertDialog();
    if (!self || !options || !m_page)
        co_return;
    const SelectionState selection = m_page->model().selection();
    const ArticleFilter filter = m_page->model().filter();
    // Asked for before the request, as the ticks may differ once the reply is in. Unlike the
    // hand-offs, these articles stay in the list and only need their content fetched afresh.
    const QList<qint64> changed = m_page->model().codeInsertedIds();
    const BackendReply reply = co_await insertArticleCodesAll(selection, filter, *options);
    if (!self || !m_page)
        co_return;
    if (!reply.ok()) {
        showInfoToast(reply.msg());
        co_return;
    }
    if (changed.isEmpty()) {
        // Select-all with every loaded row unticked: the codes went into rows not loaded, and
        // nothing shown needs fetching again (a search without ids would list every article).
        m_page->changeModel([](ArticleListModel &model) { model.clearSelection(); });
        co_return;
    }
    // With the limit at 100, a hundred changed articles are still fetched by id, while 101 lead to
    // a reload.
    if (changed.size() > kRefreshLimit) {
        // Too many to fetch again: the same filter and tab afresh.
        if (pageShown()) {
            // The page's own arguments are kept and only the status is overwritten with the tab
            // the request was made on, so the list opens there again. The test above keeps a route
            // that the user has since opened from being replaced.
            QJsonObject arguments = m_page->arguments();
            arguments.insert(QStringLiteral("status"), filter.tab);
            replaceRoute(QStringLiteral("/article"), arguments);
        }
        co_return;
    }
    // The search names the ids alone, without the list's filter.
    const ArticleSearch search = refreshSearch(changed);
    const BackendReply refreshed = co_await searchArticles(ArticleListModel::pollLimit, search);
    // A failed refresh ends without a message: the codes are already in, and the rows and ticks
    // shown stay as they were.
    if (!self || !m_page || !refreshed.ok())
        co_return;
    const QJsonArray articles = refreshed.records(QStringLiteral("article_list"));
    m_page->changeModel([&articles](ArticleListModel &model) {
        model.replaceRows(articles);
        model.clearSelection();
    });
}

QCoro::Task<> ArticleBulkBar::runStop()
{
    QPointer self(this);
    if (isRunning(QStringLiteral("stop")) || !m_page)
        co_return;
    // Tested before the selection, so that an empty task list says there is nothing to stop
    // instead of asking for a choice that cannot be made.
    if (m_page->model().rows().isEmpty()) {
        showInfoToast(QStringLiteral("暂无任务 不需要停止"));
        co_return;
    }
    if (!hasSelection())
        co_return;
    Hold hold(this, QStringLiteral("stop"));
    const bool confirmed =
        co_await confirm(QStringLiteral("停止任务"), QStringLiteral("是否停止所选任务？"), QStringLiteral("停止任务"));
    if (!self || !confirmed || !m_page)
        co_return;
    // Placed after the confirmation, so that refusing it leaves the polling untouched.
    m_page->stopTaskPolling();
    // A poll sent before the stop answers with the rows as they were: its reply is dropped.
    m_page->changeModel([](ArticleListModel &model) { model.startPollGeneration(); });
    showStatusToastFor(m_page, QStringLiteral("正在停止任务"));
    const SelectionState selection = m_page->model().selection();
    const QList<qint64> chosen = m_page->model().selectedIds();
    const BackendReply reply = co_await stopArticleTasks(selection);
    if (!self || !m_page)
        co_return;
    if (!reply.ok()) {
        showInfoToast(reply.msg());
        co_return;
    }
    m_page->changeModel([&chosen](ArticleListModel &model) {
        // Nor does a poll sent while the stop ran.
        model.startPollGeneration();
        model.removeRows(chosen);
        model.clearSelection();
    });
    dismissStatusToast();
    // Polling resumes after the stopped rows are gone, so its next request belongs to the new
    // generation and its reply is not dropped.
    m_page->startTaskPolling();
}

// Needs no selection, since it brings in new articles instead of acting on listed ones.
QCoro::Task<> ArticleBulkBar::runWrite()
{
    QPointer self(this);
    if (isRunning(QStringLiteral("write")))
        co_return;
    Hold hold(this, QStringLiteral("write"));
    const QJsonObject data;
    const std::optional<QJsonArray> written = co_await DialogLauncher::openAiWritingDialog(data);
    // The tab is read after the dialog has closed, because it may have changed meanwhile. On the
    // published tab the new articles are not added, as they enter the list as running ones.
    if (!self || !written || !m_page || m_page->model().tab() == ArticleListModel::Published)
        co_return;
    QList<QJsonObject> articles;
    for (const QJsonValue &value : JsonRead::records(*written))
        articles.append(value.toObject());
    m_page->changeModel([&articles](ArticleListModel &model) { model.addRunning(articles); });
}

QCoro::Task<> ArticleBulkBar::runImport()
{
    QPointer self(this);
    if (isRunning(QStringLiteral("import")))
        co_return;
    Hold hold(this, QStringLiteral("import"));
    const std::optional<bool> imported = co_await DialogLauncher::openArticleImportDialog();
    // The comparison covers two cases: an empty optional and a false both differ from true, so
    // only a completed import reloads the list.
    if (!self || !m_page || imported != true)
        co_return;
    // Awaited inside the hold, so the import link ignores presses until the first page has been
    // loaded again.
    co_await m_page->reloadFirstPage();
}

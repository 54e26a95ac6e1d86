/*
 * Runs bulk operations on websites as coroutines behind a row of tap areas. Selection, filter and
 * arguments are not stored here: they are pulled from the context's callbacks when needed, so a
 * request made after a dialog uses what is selected then, not at the tap. The usual flow checks
 * the selection, asks or fetches something, tests after each co_await that the bar still exists,
 * sends, and finally toasts the failure or reopens the screen. Which actions are visible is
 * decided by setTab alone.
 */
#include "sites/ui/website_batch_bar.h"

#include "base/json_read.h"
#include "common/navigation/navigation.h"
#include "codes/code_requests.h"
#include "common/dialogs/alert_dialog.h"
#include "common/dialogs/common_actions.h"
#include "common/dialogs/dialog_launcher.h"
#include "common/lists/empty_state_view.h"
#include "common/overlay/overlay.h"
#include "common/style/tap_area.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "sites/site_requests.h"
#include "sites/ui/batch_icons.h"
#include "sites/ui/https_choice_dialog.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {
const QString kTaskTab = QStringLiteral("task");
const QString kTipTab = QStringLiteral("tip");

QLabel *iconLabel(const QString &name, const QColor &color)
{
    auto *label = new QLabel;
    label->setPixmap(batchIcon(name, color).pixmap(18, 18));
    label->setFixedSize(18, 18);
    return label;
}
} // namespace

WebsiteBatchBar::WebsiteBatchBar(WebsiteBatchContext context, QWidget *selectAllBox, QWidget *parent)
    : QWidget(parent), m_context(std::move(context)), m_selectAll(selectAllBox)
{
    setObjectName(QStringLiteral("websiteBatchBar"));
    // A QWidget subclass does not paint a style sheet background by itself; this attribute makes
    // it do so.
    setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(15, 8, 15, 8);
    // The actions' own margins keep them apart: with "清除消息" the whole row fits beside the
    // sub menu at the window's own size.
    layout->setSpacing(4);
    // Adding the box to the layout makes the bar its parent, so it is destroyed together with the
    // bar.
    if (m_selectAll)
        layout->addWidget(m_selectAll);

    const QColor accent = Style::indigoAccent;
    // A braced list is evaluated from left to right and addAction appends to the layout, so the
    // order here is the order on screen.
    m_selectionActions = {
        addAction(QStringLiteral("batchDelete"), QStringLiteral("删除"), QStringLiteral("delete"),
                  Style::redAccent, QString(), [this] { runDelete(); }),
        addAction(QStringLiteral("batchTdk"), QStringLiteral("设置TDK"), QStringLiteral("tdk"), accent,
                  QStringLiteral("设置TDK"),
                  [this] { openBatchScreen(BatchTarget::Action::Tdk, QStringLiteral("/site/web_run_tdk")); }),
        addAction(QStringLiteral("batchSql"), QStringLiteral("执行SQL"), QStringLiteral("sql"), accent,
                  QStringLiteral("批量执行sql"),
                  [this] { openBatchScreen(BatchTarget::Action::Sql, QStringLiteral("/site/web_run_sql")); }),
        addAction(QStringLiteral("batchAdCode"), QStringLiteral("广告代码"), QStringLiteral("code"), accent,
                  QStringLiteral("插入广告或代码"), [this] { runInsertCode(); }),
        addAction(QStringLiteral("batchLinks"), QStringLiteral("内链外链"), QStringLiteral("link"), accent,
                  QStringLiteral("插入内外链"), [this] { runInsertLinks(); }),
        addAction(QStringLiteral("batchSsl"), QStringLiteral("SSL证书"), QStringLiteral("lock"), accent,
                  QStringLiteral("开通https访问"), [this] { runApplySsl(); }),
    };
    m_clearTips = addAction(QStringLiteral("batchClearTips"), QStringLiteral("清除消息"),
                            QStringLiteral("clear"), accent, QString(), [this] { runClearTips(); });
    m_stopAll = addAction(QStringLiteral("batchStopAll"), QStringLiteral("全部停止"), QStringLiteral("stop"),
                          Style::redAccent, QString(), [this] { runStopAll(); });
    // The stretch comes after the last action and keeps them all at the left.
    layout->addStretch(1);
    // Has to stay last: setTab uses m_clearTips and m_stopAll, which are null until the lines
    // above have run.
    setTab(JsonRead::text(arguments().value(QStringLiteral("tap"))));
}

// Appends to the layout installed on the bar, so it can only be called once that layout exists.
// Icon and text get the same colour.
TapArea *WebsiteBatchBar::addAction(const QString &name, const QString &text, const QString &icon,
                                    const QColor &color, const QString &tooltip, std::function<void()> action)
{
    TextLabel *label = UiHelpers::plainText(text, {}, 1, color);
    TapArea *area = UiHelpers::labelledTapRow(iconLabel(icon, color), std::move(action), label,
                                              QMargins(6, 4, 6, 4), tooltip, 4);
    area->setObjectName(name);
    layout()->addWidget(area);
    return area;
}

// "task" leaves only the stop action, "tip" shows the selection actions plus the clearing one, and
// any other value, an unknown one included, shows the selection actions alone.
void WebsiteBatchBar::setTab(const QString &tap)
{
    const bool task = tap == kTaskTab;
    if (m_selectAll)
        m_selectAll->setVisible(!task);
    for (TapArea *area : std::as_const(m_selectionActions))
        area->setVisible(!task);
    m_clearTips->setVisible(tap == kTipTab);
    m_stopAll->setVisible(task);
}

// A context without this callback counts as having no arguments, and filter() is then built from
// an empty object.
QJsonObject WebsiteBatchBar::arguments() const
{
    return m_context.arguments ? m_context.arguments() : QJsonObject();
}

WebsiteFilter WebsiteBatchBar::filter() const
{
    return WebsiteFilter::fromArguments(arguments());
}

SelectionState WebsiteBatchBar::selection() const
{
    return m_context.selection ? m_context.selection() : SelectionState();
}

bool WebsiteBatchBar::hasSelection(BatchTarget::Action action) const
{
    if (!selection().isEmpty())
        return true;
    showInfoToast(BatchTarget::nothingSelectedText(action));
    return false;
}

// The first test matters when the screen has been destroyed: the QPointer is null then, and
// comparing it alone would match a null current screen.
bool WebsiteBatchBar::screenShown() const
{
    return m_context.screen && currentScreen() == m_context.screen;
}

// Does nothing once the user has moved to another screen, so a late reply does not pull them back.
// The flows call it as their last step, since it replaces the screen they belong to.
void WebsiteBatchBar::reopenOn(const QString &tab)
{
    if (screenShown())
        resetToRoute(QStringLiteral("/site/web"), BatchTarget::reopenArguments(arguments(), tab));
}

void WebsiteBatchBar::openBatchScreen(BatchTarget::Action action, const QString &route)
{
    if (hasSelection(action))
        openRoute(route, BatchTarget::screenArguments(arguments(), selection()));
}

// A QCoro task starts at once and runs on after the returned Task is dropped, as the tap callbacks
// do. It can therefore outlive the bar, which is why each flow here holds a QPointer to it.
QCoro::Task<> WebsiteBatchBar::runDelete()
{
    QPointer self(this);
    if (!hasSelection(BatchTarget::Action::Delete) || !m_context.screen)
        co_return;
    // The flow reopens the websites screen on the task tab itself.
    QWidget *screen = m_context.screen;
    // Taken into locals before the co_await, so the deletion works on one fixed set of websites,
    // filter and arguments even if the screen changes meanwhile.
    const SelectionState websites = selection();
    const WebsiteFilter scope = filter();
    const QJsonObject routeArguments = arguments();
    co_await deleteWebsites(screen, websites, scope, routeArguments);
    if (!self)
        co_return;
}

QCoro::Task<> WebsiteBatchBar::runInsertCode()
{
    QPointer self(this);
    if (!hasSelection(BatchTarget::Action::AdCode))
        co_return;
    showStatusToast();
    const BackendReply codes = co_await searchAdCodes();
    if (!self)
        co_return;
    if (!codes.ok()) {
        showInfoToast(codes.msg());
        co_return;
    }
    // The status toast only covers the fetch; it goes before the picker opens.
    dismissStatusToast();
    // The reply may arrive after the user has left the screen, and the picker would then open over
    // a different one.
    if (!screenShown())
        co_return;
    const QJsonArray entries = codes.records(QStringLiteral("code_list"));
    co_await insertChosen(QStringLiteral("选择代码"), QStringLiteral("暂无代码，请先添加广告和统计代码"), entries,
                          QStringLiteral("id"), QStringLiteral("设置广告代码"), &insertAdCode);
}

QCoro::Task<> WebsiteBatchBar::runInsertLinks()
{
    QPointer self(this);
    if (!hasSelection(BatchTarget::Action::LinkGroup))
        co_return;
    showStatusToast();
    const QString noText;
    const qint64 everyGroup = 0;
    const BackendReply links = co_await searchLinks(noText, everyGroup);
    if (!self)
        co_return;
    if (!links.ok()) {
        showInfoToast(links.msg());
        co_return;
    }
    // Link groups have no name of their own: the picker shows their ids.
    const QJsonArray groups = LinkGroups::pickerEntries(links.records(QStringLiteral("link_list")));
    dismissStatusToast();
    if (!screenShown())
        co_return;
    // The id to send is read from "gid" here, while the ad codes use "id"; the rest of the flow is
    // shared.
    co_await insertChosen(QStringLiteral("选择链接组"), QStringLiteral("暂无链接组，请先添加内链外链"),
                          groups, QStringLiteral("gid"), QStringLiteral("设置内外链"), &insertLinkGroup);
}

// The parameters are taken by value so that the coroutine keeps its own copies across its
// suspensions.
QCoro::Task<> WebsiteBatchBar::insertChosen(QString title, QString emptyText, QJsonArray entries,
                                            QString idKey, QString statusText, InsertRequest insert)
{
    QPointer self(this);
    auto *empty = new EmptyStateView(emptyText);
    const std::optional<QJsonObject> chosen =
        co_await DialogLauncher::openSelectableListDialog(title, empty, entries);
    // Closing the picker without a choice ends the flow with no request and no toast.
    if (!self || !chosen)
        co_return;
    const qint64 id = JsonRead::integer(chosen->value(idKey), 0);
    showStatusToast(statusText);
    // Filter and selection are read only now, after the picker has closed.
    const WebsiteFilter scope = filter();
    const SelectionState websites = selection();
    const BackendReply reply = co_await insert(scope, websites, id);
    if (!self)
        co_return;
    if (!reply.ok()) {
        showInfoToast(reply.msg());
        co_return;
    }
    dismissStatusToast();
    reopenOn(kTaskTab);
}

QCoro::Task<> WebsiteBatchBar::runApplySsl()
{
    QPointer self(this);
    if (!hasSelection(BatchTarget::Action::Ssl))
        co_return;
    // The dialog starts from these fixed values and not from the state of any selected website.
    const bool ssl = false;
    const qint64 lastChoice = 0;
    const std::optional<qint64> choice = co_await openHttpsChoiceDialog(ssl, lastChoice);
    // !choice tests whether there is an answer, not its value: a chosen 0 still goes on to the
    // request.
    if (!self || !choice || !m_context.screen)
        co_return;
    showStatusToast();
    const WebsiteFilter scope = filter();
    const SelectionState websites = selection();
    const qint64 sslAuto = *choice;
    const BackendReply reply = co_await applyWebsiteSsl(scope, websites, sslAuto);
    if (!self)
        co_return;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    dismissStatusToast();
    reopenOn(kTaskTab);
}

QCoro::Task<> WebsiteBatchBar::runClearTips()
{
    QPointer self(this);
    if (!hasSelection(BatchTarget::Action::ClearTips))
        co_return;
    ConfirmDialogOptions options{
        .title = QStringLiteral("清除消息"),
        .message = QStringLiteral("清除所选站点提示消息"),
        .confirmText = QStringLiteral("清除"),
        .onConfirm = [](AlertDialog *alert) { alert->finish(true); },
    };
    QWidget *screen = m_context.screen;
    const QJsonValue confirmed = co_await showConfirmDialog(screen, options);
    // Only the true passed to finish by the confirm button goes on; any other result counts as a
    // refusal. The screen is tested again because it may have closed while the dialog was open.
    if (!self || confirmed != QJsonValue(true) || !m_context.screen)
        co_return;
    showStatusToast();
    const WebsiteFilter scope = filter();
    const SelectionState websites = selection();
    const BackendReply reply = co_await clearWebsiteTips(scope, websites);
    if (!self)
        co_return;
    if (!reply.ok()) {
        showInfoToast(reply.msg());
        co_return;
    }
    dismissStatusToast();
    reopenOn(kTipTab);
}

QCoro::Task<> WebsiteBatchBar::runStopAll()
{
    QPointer self(this);
    // A context without isListEmpty skips this shortcut and goes straight to the question.
    if (m_context.isListEmpty && m_context.isListEmpty()) {
        showInfoToast(QStringLiteral("暂无任务 不需要停止"));
        co_return;
    }
    ConfirmDialogOptions options{
        .title = QStringLiteral("停止所有任务"),
        .message = QStringLiteral("是否停止执行所有任务？"),
        .confirmText = QStringLiteral("停止任务"),
        .onConfirm = [](AlertDialog *alert) { alert->finish(true); },
    };
    QWidget *screen = m_context.screen;
    const QJsonValue confirmed = co_await showConfirmDialog(screen, options);
    if (!self || confirmed != QJsonValue(true) || !m_context.screen)
        co_return;
    // No ids: every task of the filter stops, whatever is selected.
    const WebsiteFilter scope = filter();
    const BackendReply reply = co_await stopWebsiteTasks(scope);
    if (!self)
        co_return;
    if (!reply.ok()) {
        showInfoToast(reply.msg());
        co_return;
    }
    // The list is emptied in place instead of reopening the screen, so the user stays on the
    // current tab. No status toast was shown, so none has to be dismissed.
    if (m_context.clearList)
        m_context.clearList();
}

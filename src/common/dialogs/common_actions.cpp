/*
 * Asks the user questions in alerts and acts on the answers. Each flow is a coroutine that builds
 * an alert, waits in showDialog() and reads the value its buttons gave to finish(). askToConfirm()
 * and the choices in deleteWebsites() go through showConfirmDialog(), while the typed confirmation
 * builds an alert of its own. deleteWebsites() chains two or three questions before it sends one
 * request. The asking screen may be destroyed during a wait, so the flows hold it in a QPointer
 * and test that before going on.
 */
#include "common/dialogs/common_actions.h"

#include "base/backend_link.h"
#include "common/dialogs/alert_dialog.h"
#include "common/forms/form_validator.h"
#include "common/overlay/overlay.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const QString kConfirmText = QStringLiteral("确认删除");

// Closes the alert with no result when its context goes.
void closeWithContext(QObject *context, AlertDialog *alert)
{
    // The alert is the receiver, so the connection vanishes if the alert goes first. With a null
    // context nothing is tied, and only the alert's own controls close it.
    if (context)
        QObject::connect(context, &QObject::destroyed, alert, [alert] { alert->finish(); });
}

QPushButton *addRoleButton(AlertDialog *alert, const QString &text, const QString &role, const QString &name,
                           bool primary)
{
    QPushButton *button = alert->addButton(text, primary);
    button->setObjectName(name);
    button->setProperty("buttonRole", role);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// One step of deleteWebsites: what to delete on the server.
struct DeleteKind
{
    bool delWeb;
    bool delDb;
    // Used when exactly one id is ticked; subjectMany serves every other count.
    QString subjectOne;
    QString subjectMany;
    QString status;
};

// The selection and filter are taken by value because the coroutine still needs them after its
// caller has moved on. A failed reply is reported here, so on false the caller only has to stop.
QCoro::Task<bool> sendWebsiteDelete(SelectionState selection, WebsiteFilter filter, bool delWeb, bool delDb)
{
    Request request{{"method", "web.delete"}};
    filter.appendTo(request);
    selection.appendTo(request);
    request.set("del_web", delWeb);
    request.set("del_db", delDb);
    const BackendReply reply = co_await requestBackend(request);
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return false;
    }
    co_return true;
}
} // namespace

QCoro::Task<QJsonValue> showConfirmDialog(QObject *context, ConfirmDialogOptions options)
{
    QPointer<QObject> guard(context);
    // The alert's own title stays empty: title, message and content share one column in the body,
    // which lets the optional cross sit beside them.
    auto *alert = new AlertDialog(AlertDialog::Style::Plain, QString());
    alert->setObjectName(QStringLiteral("confirmDialog"));

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("confirmContent"));
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 5, 0, 10);
    row->setSpacing(10);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!options.title.isEmpty()) {
        auto *title = new TextLabel(options.title);
        title->setObjectName(QStringLiteral("confirmTitle"));
        title->setTextRole(QStringLiteral("confirmTitle"));
        title->setColor(Style::text87);
        column->addWidget(title);
    }
    if (!options.message.isEmpty()) {
        if (!options.title.isEmpty())
            column->addSpacing(5);
        // A question is never cut: the message wraps.
        TextLabel *message = UiHelpers::boldText(options.message, {}, 0);
        message->setObjectName(QStringLiteral("confirmMessage"));
        column->addWidget(message);
    }
    if (options.content)
        column->addWidget(options.content);
    column->addStretch(1);
    row->addLayout(column, 1);
    if (options.showClose) {
        QToolButton *close = UiHelpers::dialogCloseButton([alert] { alert->finish(); });
        row->addWidget(close, 0, Qt::AlignTop | Qt::AlignRight);
    }
    alert->setContent(body);

    // Qt drops these connections when their context object is destroyed, so an action that uses
    // the screen cannot run after the screen is gone. Without a context the alert itself takes
    // that part.
    QObject *actionContext = context ? context : static_cast<QObject *>(alert);
    QPushButton *cancel = addRoleButton(alert, options.cancelText, QStringLiteral("grey"),
                                        QStringLiteral("cancelButton"), false);
    QPushButton *confirm = addRoleButton(alert, options.confirmText, QStringLiteral("primary"),
                                         QStringLiteral("confirmButton"), true);
    const auto onCancel = options.onCancel;
    QObject::connect(cancel, &QPushButton::clicked, actionContext, [alert, onCancel] {
        if (onCancel)
            onCancel(alert);
        else
            alert->finish(false);
    });
    const auto onConfirm = options.onConfirm;
    QObject::connect(confirm, &QPushButton::clicked, actionContext, [alert, onConfirm] {
        // Without an action a press does nothing and the alert stays open.
        if (onConfirm)
            onConfirm(alert);
    });
    closeWithContext(guard, alert);
    const QJsonValue result = co_await showDialog(alert);
    co_return result;
}

QCoro::Task<bool> askToConfirm(QObject *context, QString title, QString message)
{
    QPointer<QObject> guard(context);
    ConfirmDialogOptions options{
        .title = std::move(title),
        .message = std::move(message),
        .onConfirm = [](AlertDialog *alert) { alert->finish(true); },
    };
    const QJsonValue confirmed = co_await showConfirmDialog(context, std::move(options));
    // Cancel gives false and a closed alert gives undefined; neither equals true. A live context
    // is needed as well as the press.
    co_return guard && confirmed == QJsonValue(true);
}

QCoro::Task<bool> confirmPermanentDelete(QObject *context, QString subject)
{
    QPointer<QObject> guard(context);
    auto *alert = new AlertDialog(AlertDialog::Style::Closable, QString());
    alert->setObjectName(QStringLiteral("permanentDeleteDialog"));

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("permanentDeleteContent"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 10, 0, 0);
    column->setSpacing(5);
    auto *warning = new TextLabel(QStringLiteral("该操作将永久删除 ") + subject +
                                  QStringLiteral("，且无法撤销。是否继续该操作？"));
    warning->setObjectName(QStringLiteral("permanentDeleteText"));
    warning->setTextRole(QStringLiteral("deleteWarning"));
    warning->setColor(Style::text87);
    column->addWidget(warning);
    auto *input = new TextInput({
        .hint = QStringLiteral("如果继续操作，请输入确认删除"),
        .valueCheck = [](const QString &text) -> std::optional<QString> {
            // The comparison is exact, so an added space is refused. No value means the text is
            // accepted; a returned string is the error.
            if (text == kConfirmText)
                return std::nullopt;
            return QStringLiteral("请输入确认删除");
        },
    });
    input->setObjectName(QStringLiteral("confirmDeleteInput"));
    column->addWidget(input);
    column->addStretch(1);
    alert->setContent(body);

    QPushButton *remove = addRoleButton(alert, QStringLiteral("删除"), QStringLiteral("danger"),
                                        QStringLiteral("deleteButton"), true);
    // A failed check leaves the alert open for another try. The input belongs to the alert's body
    // and the alert is the connection's context, so both pointers are valid whenever this runs.
    QObject::connect(remove, &QPushButton::clicked, alert, [alert, input] {
        if (FormValidator{input}.validate())
            alert->finish(true);
    });
    closeWithContext(guard, alert);
    const QJsonValue result = co_await showDialog(alert);
    // The corner cross and a destroyed context leave no bool in the result, which gives false.
    co_return result.isBool() && result.toBool();
}

QCoro::Task<> deleteWebsites(QWidget *context, SelectionState selection, WebsiteFilter filter,
                             RouteArguments routeArguments)
{
    QPointer<QWidget> guard(context);
    const bool one = selection.check_ids.size() == 1;
    // Every choice has its own string. Closing by the cross yields a value that matches none of
    // them, so the flow ends before anything is sent.
    const QJsonValue local(QStringLiteral("local"));
    const QJsonValue server(QStringLiteral("server"));

    // Both buttons are real choices here: the cancel button means deleting on the server too. That
    // is why onCancel is replaced, and why the cross is shown as the way to give up.
    ConfirmDialogOptions where{
        .title = one ? QStringLiteral("删除当前网站") : QStringLiteral("删除已选中网站"),
        .message = QStringLiteral("可以选择仅删除本地网站或同时将服务器上的网站一起删除。"),
        .cancelText = QStringLiteral("同时删除服务器"),
        .confirmText = QStringLiteral("仅删除本地"),
        .showClose = true,
        .onConfirm = [local](AlertDialog *alert) { alert->finish(local); },
        .onCancel = [server](AlertDialog *alert) { alert->finish(server); },
    };
    const QJsonValue place = co_await showConfirmDialog(context, where);
    // context is a raw pointer that goes to the next dialog, so it must be checked after each
    // wait.
    if (!guard)
        co_return;

    // The flags have no initial values. Every branch that goes on fills in the whole struct and
    // the others return, so they are not read unset.
    DeleteKind kind;
    if (place == local) {
        kind = {false, false, QStringLiteral("网站(仅本地)"), QStringLiteral("批量删除已选中网站(仅本地)"),
                QStringLiteral("正在删除网站")};
    } else if (place == server) {
        const QJsonValue keep(QStringLiteral("keep"));
        const QJsonValue drop(QStringLiteral("drop"));
        // As above, the cancel button carries a choice: it drops the database, while the confirm
        // button keeps it.
        ConfirmDialogOptions database{
            .title = QStringLiteral("删除数据库"),
            .message = QStringLiteral("请选择保留或者删除网站数据库？"),
            .cancelText = QStringLiteral("删除数据库"),
            .confirmText = QStringLiteral("保留数据库"),
            .showClose = true,
            .onConfirm = [keep](AlertDialog *alert) { alert->finish(keep); },
            .onCancel = [drop](AlertDialog *alert) { alert->finish(drop); },
        };
        const QJsonValue choice = co_await showConfirmDialog(context, database);
        if (!guard)
            co_return;
        if (choice == keep) {
            kind = {true, false, QStringLiteral("网站"), QStringLiteral("批量删除已选中网站"),
                    QStringLiteral("正在删除网站")};
        } else if (choice == drop) {
            // The only case that sends del_db as true, always together with del_web.
            kind = {true, true, QStringLiteral("网站及该网站数据库"),
                    QStringLiteral("已选中网站及网站数据库"), QStringLiteral("正在删除网站及数据库")};
        } else {
            co_return;
        }
    } else {
        co_return;
    }

    // For the local choice, one ticked id puts 网站(仅本地) into the warning, while three ids put
    // 批量删除已选中网站(仅本地).
    const QString subject = one ? kind.subjectOne : kind.subjectMany;
    const bool confirmed = co_await confirmPermanentDelete(context, subject);
    if (!guard || !confirmed)
        co_return;

    showStatusToast(kind.status);
    // Changes the coroutine's own copy. When no arguments were given none are made up, and the
    // route opens without a tap.
    if (routeArguments)
        routeArguments->insert(QStringLiteral("tap"), QStringLiteral("task"));
    const bool deleted = co_await sendWebsiteDelete(selection, filter, kind.delWeb, kind.delDb);
    if (!deleted)
        co_return;
    dismissStatusToast();
    // The websites are deleted by now whether or not the screen survived; only the navigation
    // depends on it.
    if (guard)
        resetToRoute(QStringLiteral("/site/web"), routeArguments);
}

bool openInBrowser(const QString &address, const QString &message)
{
    const QUrl url(address.trimmed());
    const QString scheme = url.scheme().toLower();
    // A bare host name has no scheme and is refused, as are file and mailto addresses. The host
    // test refuses an http address that names no host.
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()) {
        showInfoToast(QStringLiteral("无法打开该地址"));
        return false;
    }
    QDesktopServices::openUrl(url);
    showInfoToast(message.isEmpty() ? QStringLiteral("已在浏览器打开") : message);
    return true;
}

void tellNotKeptLocally()
{
    showInfoToast(QStringLiteral("未能保存到本机"));
}

#pragma once

#include "common/navigation/navigation.h"
#include "base/selection_state.h"
#include "base/website_filter.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QString>

#include <functional>

class AlertDialog;
class QObject;
class QWidget;

// What showConfirmDialog shows. The confirm button does not close the alert by itself: its
// action closes it (alert->finish(...)) when it wants to, first or after its work.
struct ConfirmDialogOptions
{
    QString title{};            // first line, black, weight 500
    QString message{};          // below the title, bold
    QWidget *content = nullptr; // any view below the message (the alert takes it over)
    QString cancelText = QStringLiteral("取消");
    QString confirmText = QStringLiteral("确定");
    bool showClose = false; // a close cross in the top-right corner (closes with no result)
    std::function<void(AlertDialog *alert)> onConfirm{}; // required
    // The cancel button's action; by default it closes the alert with the result false.
    std::function<void(AlertDialog *alert)> onCancel{};
};

// Shows a two-button alert (alertStyle) and completes when it has closed, with the value it
// was closed with (false for the default cancel, undefined for the close cross). The alert
// closes with no result when context is destroyed, and its actions never run after that.
QCoro::Task<QJsonValue> showConfirmDialog(QObject *context, ConfirmDialogOptions options);

// Asks a question with the default "确定" and "取消"; true only when it was confirmed (the
// alert closes at once).
QCoro::Task<bool> askToConfirm(QObject *context, QString title, QString message);

// Asks the user to type "确认删除" before a permanent delete of subject (the text naming what
// will be deleted). Completes when the alert has closed: true only when the exact text was
// typed and "删除" pressed; the corner close, or context destroyed, gives false.
QCoro::Task<bool> confirmPermanentDelete(QObject *context, QString subject);

// The delete-websites flow of the websites screens: asks whether to delete only locally or on
// the server too, and then whether to keep the databases, requires the typed confirmation,
// sends web.delete with the filter and selection, and on success reopens "/site/web" with
// routeArguments (their tap set to "task"), removing every other screen, when context still
// exists. selection.check_ids are the ticked websites; one id alone uses the wording for one
// website. A failure shows msg in the error toast; the caller's argument map is not changed.
QCoro::Task<> deleteWebsites(QWidget *context, SelectionState selection, WebsiteFilter filter = {},
                             RouteArguments routeArguments = std::nullopt);

// Opens an http or https address in the default browser and shows message (default
// "已在浏览器打开") in the info toast; answers true. Any other address opens nothing, shows
// "无法打开该地址" and answers false.
bool openInBrowser(const QString &address, const QString &message = {});

// The info toast "未能保存到本机": a value the person gave is used, but the settings refused to
// keep it (a secret that could not be sealed), so it is not there next time.
void tellNotKeptLocally();

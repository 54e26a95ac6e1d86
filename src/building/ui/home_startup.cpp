/*
 * Opens two alerts whose button handlers carry the work. The update notice is returned to the
 * caller as soon as it is open, while the agreement is a coroutine that ends when its dialog has
 * closed. Refusing the agreement goes through closeApplication() to the common exit request.
 */
#include "building/ui/home_startup.h"

#include "account/startup_checks.h"
#include "common/dialogs/alert_dialog.h"
#include "common/window/application_exit.h"
#include "common/dialogs/common_actions.h"

#include <QFile>
#include <QPushButton>
#include <QTextBrowser>

namespace {
constexpr int kAgreementWidth = 600;
constexpr int kAgreementHeight = 400;
} // namespace

AlertDialog *showUpdateDialog(QObject *context, const QString &text, bool forced)
{
    auto *alert =
        new AlertDialog(AlertDialog::Style::Plain, QStringLiteral("发现新版本"), updateNoticeText(text));
    alert->setObjectName(QStringLiteral("updateDialog"));
    if (!forced) {
        QPushButton *later = alert->addButton(QStringLiteral("暂不升级"));
        later->setObjectName(QStringLiteral("laterButton"));
        later->setProperty("buttonRole", QStringLiteral("grey"));
        QObject::connect(later, &QPushButton::clicked, alert, [alert] { alert->finish(); });
    }
    QPushButton *download = alert->addButton(QStringLiteral("马上下载"), true);
    download->setObjectName(QStringLiteral("downloadButton"));
    download->setProperty("buttonRole", QStringLiteral("primary"));
    // The address is worked out at the click, so forced is captured by value: the parameter is
    // gone by then.
    QObject::connect(download, &QPushButton::clicked, alert,
                     [forced] { openInBrowser(updateDownloadUrl(forced)); });
    // With a null context the alert is tied to no screen and stays until a button closes it.
    if (context)
        QObject::connect(context, &QObject::destroyed, alert, [alert] { alert->finish(); });
    openDialog(alert);
    return alert;
}

void checkUsageAgreement(QObject *context)
{
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    if (needsUsageAgreement())
        showUsageAgreement(context);
}

QCoro::Task<QJsonValue> showUsageAgreement(QObject *context)
{
    auto *text = new QTextBrowser;
    text->setObjectName(QStringLiteral("usageAgreementText"));
    text->setFixedSize(kAgreementWidth, kAgreementHeight);
    // A click on a link must not replace the agreement inside the text area.
    text->setOpenLinks(false);
    text->setOpenExternalLinks(false);
    text->setMarkdown(usageAgreementText());
    ConfirmDialogOptions options{
        .content = text,
        .cancelText = QStringLiteral("不同意"),
        .confirmText = QStringLiteral("我同意本协议"),
        .onConfirm =
            [](AlertDialog *alert) {
                // Stored before the alert finishes, so whatever runs on closing finds the
                // acceptance recorded.
                acceptUsageAgreement();
                alert->finish(true);
            },
        .onCancel = [](AlertDialog *) { closeApplication(); },
    };
    const QJsonValue closed = co_await showConfirmDialog(context, options);
    co_return closed;
}

void closeApplication()
{
    requestApplicationExit();
}

QString usageAgreementText()
{
    QFile file(QStringLiteral(":/building/usage_agreement.md"));
    // An unreadable resource gives an empty text; the agreement then opens blank with both
    // buttons.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

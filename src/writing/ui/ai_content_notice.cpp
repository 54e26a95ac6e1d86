/*
 * Shows a fixed Markdown notice in a confirm dialog and turns the way it closes into a yes or no.
 */
#include "writing/ui/ai_content_notice.h"

#include "common/dialogs/alert_dialog.h"
#include "common/dialogs/common_actions.h"

#include <QJsonValue>
#include <QTextBrowser>

namespace {
constexpr int kNoticeWidth = 420;
constexpr int kNoticeHeight = 110;

QString noticeText()
{
    // The ** pairs are Markdown for bold, so the text has to go in through setMarkdown.
    return QStringLiteral("您即将使用AI生成并自动发布内容至网站。根据《网络安全法》《数据安全法》等规定，"
                          "需在发布后**马上自行审查**。如发现侵权等违规内容，务必删除相关内容！\n");
}
} // namespace

QCoro::Task<bool> confirmAiContentNotice(QObject *context)
{
    auto *text = new QTextBrowser;
    text->setObjectName(QStringLiteral("aiContentNoticeText"));
    text->setFixedSize(kNoticeWidth, kNoticeHeight);
    text->setOpenLinks(false);
    text->setOpenExternalLinks(false);
    text->setFrameShape(QFrame::NoFrame);
    text->setMarkdown(noticeText());
    ConfirmDialogOptions options{
        .title = QStringLiteral("重要提示"),
        .content = text,
        .cancelText = QStringLiteral("返回"),
        .confirmText = QStringLiteral("我知道了"),
        .onConfirm = [](AlertDialog *alert) { alert->finish(true); },
    };
    const QJsonValue closed = co_await showConfirmDialog(context, options);
    // Only "我知道了" agrees; "返回" and a close by any other way do not.
    co_return closed.isBool() && closed.toBool();
}

/*
 * Holds the steps that the batch script screens have in common. A page first makes its run button,
 * hands it to framedColumn() for the header and adds its own widgets to the layout it gets back.
 * Around a run it awaits confirmRun() before sending anything and calls showTasks() at the end.
 */
#include "sites/ui/batch_page_parts.h"

#include "frame/page_frame.h"
#include "common/navigation/navigation.h"
#include "common/dialogs/alert_dialog.h"
#include "common/dialogs/common_actions.h"
#include "common/style/ui_helpers.h"
#include "sites/batch_target.h"
#include "sites/ui/batch_icons.h"

#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace BatchPageParts {

QPushButton *runButton(const QString &toolTip)
{
    auto *button = new QPushButton(batchIcon(QStringLiteral("run"), Qt::white), QStringLiteral("运行"));
    button->setObjectName(QStringLiteral("runButton"));
    button->setToolTip(toolTip);
    button->setIconSize(QSize(14, 14));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QVBoxLayout *framedColumn(QWidget *page, const QString &title, QPushButton *run, const QString &columnName,
                          const QString &scrollName)
{
    auto *column = new QWidget;
    column->setObjectName(columnName);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 6, 0);

    QScrollArea *scroll = UiHelpers::verticalScroll(column);
    scroll->setObjectName(scrollName);

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(scroll, PageFrameOptions{
                                                .title = title,
                                                .actions = {run},
                                                .bodyPadding = QMargins(15, 10, 15, 15),
                                            }));
    return columnLayout;
}

// The message is taken by value because a coroutine keeps its own copy of such a parameter across
// the await, where a reference could dangle.
QCoro::Task<bool> confirmRun(QWidget *page, QString message)
{
    ConfirmDialogOptions options{
        .title = QStringLiteral("运行脚本"),
        .message = message,
        .onConfirm = [](AlertDialog *alert) { alert->finish(true); },
    };
    const QJsonValue confirmed = co_await showConfirmDialog(page, options);
    // Only an explicit true counts as consent; any other result of the dialog means no.
    co_return confirmed == QJsonValue(true);
}

void showTasks(QWidget *page, const QJsonObject &websitesArguments)
{
    // A run takes time, and the user may have gone to another screen meanwhile; that screen is
    // then left alone.
    if (currentScreen() == page)
        resetToRoute(QStringLiteral("/site/web"),
                     BatchTarget::reopenArguments(websitesArguments, QStringLiteral("task")));
}

} // namespace BatchPageParts

#include "sites/ui/batch_tdk_page.h"

#include "app/frame/page_frame.h"
#include "app/navigation.h"
#include "common/alert_dialog.h"
#include "common/common_actions.h"
#include "common/form_validator.h"
#include "common/overlay.h"
#include "common/text_input.h"
#include "common/text_label.h"
#include "common/ui_helpers.h"
#include "sites/batch_script_requests.h"
#include "sites/tdk_lines.h"
#include "sites/ui/batch_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int kBarHeight = 37;
} // namespace

BatchTdkPage::BatchTdkPage(const QJsonObject &arguments, QWidget *parent)
    : QWidget(parent), m_target(BatchTarget::fromArguments(arguments)),
      m_websitesArguments(BatchTarget::websitesArguments(arguments))
{
    setObjectName(QStringLiteral("batchTdkPage"));

    auto *runButton = new QPushButton(batchIcon(QStringLiteral("run"), Qt::white), QStringLiteral("运行"));
    runButton->setObjectName(QStringLiteral("runButton"));
    runButton->setToolTip(QStringLiteral("运行设置TDK"));
    runButton->setIconSize(QSize(14, 14));
    runButton->setCursor(Qt::PointingHandCursor);
    connect(runButton, &QPushButton::clicked, this, &BatchTdkPage::run);

    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("batchTdkColumn"));
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 6, 0);
    columnLayout->setSpacing(0);
    m_tdkInput = new TextInput({
        .hint = TdkLines::hintText(),
        .maxLines = 30,
        .valueCheck = [](const QString &text) { return TdkLines::textRefusal(text); },
        .onChange = [this](const QString &text) { m_tdk = text; },
        .padding = QMargins(15, kBarHeight + 12, 15, 15),
    });
    m_tdkInput->setObjectName(QStringLiteral("tdkInput"));
    m_tdkInput->installEventFilter(this);
    m_tdkBar = new QWidget(m_tdkInput);
    m_tdkBar->setObjectName(QStringLiteral("tdkBar"));
    m_tdkBar->setAttribute(Qt::WA_StyledBackground);
    auto *barLayout = new QHBoxLayout(m_tdkBar);
    barLayout->setContentsMargins(15, 0, 15, 0);
    m_barText = UiHelpers::plainText(QString(), {}, 1, Style::text87);
    m_barText->setObjectName(QStringLiteral("tdkBarText"));
    barLayout->addWidget(m_barText, 1, Qt::AlignVCenter);
    columnLayout->addWidget(m_tdkInput);
    columnLayout->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("batchTdkScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(column);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(scroll, PageFrameOptions{
                                                .title = QStringLiteral("设置TDK"),
                                                .actions = {runButton},
                                                .bodyPadding = QMargins(15, 10, 15, 15),
                                            }));
    redraw();
    loadTdkLines();
}

BatchTdkPage::~BatchTdkPage() = default;

bool BatchTdkPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tdkInput && event->type() == QEvent::Resize)
        m_tdkBar->setGeometry(1, 1, m_tdkInput->width() - 2, kBarHeight);
    return QWidget::eventFilter(watched, event);
}

void BatchTdkPage::redraw()
{
    m_barText->setText(TdkLines::barText(m_websiteCount));
    if (m_tdkInput->text() != m_tdk)
        m_tdkInput->setText(m_tdk);
}

QCoro::Task<> BatchTdkPage::loadTdkLines()
{
    QPointer self(this);
    showStatusToast();
    const BackendReply reply = co_await makeTdkLines(m_target);
    if (!self)
        co_return;
    if (!reply.ok()) {
        showInfoToast(reply.msg());
        co_return;
    }
    dismissStatusToast();
    const QJsonArray lines = reply.array(QStringLiteral("tdk_list"));
    m_websiteCount = lines.size();
    m_tdk = TdkLines::join(lines);
    redraw();
}

QCoro::Task<> BatchTdkPage::run()
{
    QPointer self(this);
    if (!FormValidator{m_tdkInput}.validate())
        co_return;
    ConfirmDialogOptions options{
        .title = QStringLiteral("运行脚本"),
        .message = QStringLiteral("请认真检查网站TDK，此操作不可撤回！"),
        .onConfirm = [](AlertDialog *alert) { alert->finish(true); },
    };
    const QJsonValue confirmed = co_await showConfirmDialog(this, options);
    if (!self || confirmed != QJsonValue(true))
        co_return;
    showStatusToast(QStringLiteral("提交并设置TDK"));
    // Every line is checked before anything is sent.
    const QStringList lines = TdkLines::split(m_tdk);
    if (const std::optional<QString> refusal = TdkLines::firstRefusal(lines)) {
        showErrorToast(*refusal);
        co_return;
    }
    // Batch after batch, each awaited; a closed screen sends no further batch.
    const QList<QStringList> batches = TdkLines::batches(lines);
    for (const QStringList &batch : batches) {
        const BackendReply reply = co_await runTdk(batch);
        if (!self)
            co_return;
        if (!reply.ok()) {
            showInfoToast(reply.msg());
            co_return;
        }
    }
    dismissStatusToast();
    if (currentScreen() == this)
        resetToRoute(QStringLiteral("/site/web"),
                     BatchTarget::reopenArguments(m_websitesArguments, QStringLiteral("task")));
}

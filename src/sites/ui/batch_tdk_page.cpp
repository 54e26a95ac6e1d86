/*
 * Loads the TDK lines of the chosen websites into one text box and sends the edited lines back in
 * batches. The text lives in m_tdk: typing writes it through the change callback, and a loaded
 * text is stored there before redraw() shows it. The target is used only for loading; a run sends
 * nothing but the lines themselves. After the last batch the page hands over to the task tab.
 */
#include "sites/ui/batch_tdk_page.h"

#include "common/forms/form_validator.h"
#include "common/overlay/overlay.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "sites/batch_script_requests.h"
#include "sites/tdk_lines.h"
#include "sites/ui/batch_page_parts.h"
#include "sites/ui/script_bar.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

BatchTdkPage::BatchTdkPage(const QJsonObject &arguments, QWidget *parent)
    : QWidget(parent), m_target(BatchTarget::fromArguments(arguments)),
      m_websitesArguments(BatchTarget::websitesArguments(arguments))
{
    setObjectName(QStringLiteral("batchTdkPage"));

    QPushButton *runButton = BatchPageParts::runButton(QStringLiteral("运行设置TDK"));
    connect(runButton, &QPushButton::clicked, this, &BatchTdkPage::run);
    QVBoxLayout *columnLayout =
        BatchPageParts::framedColumn(this, QStringLiteral("设置TDK"), runButton,
                                     QStringLiteral("batchTdkColumn"), QStringLiteral("batchTdkScroll"));
    columnLayout->setSpacing(0);
    m_tdkInput = new TextInput({
        .hint = TdkLines::hintText(),
        .maxLines = 30,
        .valueCheck = [](const QString &text) { return TdkLines::textRefusal(text); },
        .onChange = [this](const QString &text) { m_tdk = text; },
        .padding = QMargins(15, ScriptBar::barHeight + 12, 15, 15),
    });
    m_tdkInput->setObjectName(QStringLiteral("tdkInput"));
    m_barText = UiHelpers::plainText(QString(), {}, 1, Style::text87);
    m_barText->setObjectName(QStringLiteral("tdkBarText"));
    // The bar covers the top of the input, so the input reserves barHeight + 12 pixels of padding
    // there.
    auto *bar = new ScriptBar(m_tdkInput, m_barText);
    bar->setObjectName(QStringLiteral("tdkBar"));
    columnLayout->addWidget(m_tdkInput);
    columnLayout->addStretch(1);

    redraw();
    loadTdkLines();
}

BatchTdkPage::~BatchTdkPage() = default;

void BatchTdkPage::redraw()
{
    // The count comes from the last load and not from the text, so adding or deleting lines in the
    // box does not change it.
    m_barText->setText(TdkLines::barText(m_websiteCount));
    // Equal text is not set again, which leaves the box undisturbed.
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
    // On failure the box and the count stay as they were.
    if (!reply.ok()) {
        showInfoToast(reply.msg());
        co_return;
    }
    dismissStatusToast();
    const QJsonArray lines = reply.array(QStringLiteral("tdk_list"));
    // Count and text are taken from the same reply and drawn together; with three entries in the
    // list the bar is given 3.
    m_websiteCount = lines.size();
    m_tdk = TdkLines::join(lines);
    redraw();
}

QCoro::Task<> BatchTdkPage::run()
{
    QPointer self(this);
    // The whole text is validated before the question; the single lines are checked only after the
    // user has confirmed.
    if (!FormValidator{m_tdkInput}.validate())
        co_return;
    const bool confirmed =
        co_await BatchPageParts::confirmRun(this, QStringLiteral("请认真检查网站TDK，此操作不可撤回！"));
    if (!self || !confirmed)
        co_return;
    showStatusToast(QStringLiteral("提交并设置TDK"));
    // Every line is checked before anything is sent.
    const QStringList lines = TdkLines::split(m_tdk);
    // No value means that every line passed. One refused line stops the whole run, even when the
    // lines before it are fine.
    if (const std::optional<QString> refusal = TdkLines::firstRefusal(lines)) {
        showErrorToast(*refusal);
        co_return;
    }
    // Batch after batch, each awaited; a closed screen sends no further batch.
    const QList<QStringList> batches = TdkLines::batches(lines);
    // The batches were cut from the text as it was at confirmation, so typing during the run does
    // not change what is sent.
    for (const QStringList &batch : batches) {
        const BackendReply reply = co_await runTdk(batch);
        if (!self)
            co_return;
        // A failed batch ends the run: if the second of four fails, the first has been sent and
        // the last two are not. The page then stays open instead of moving to the task tab.
        if (!reply.ok()) {
            showInfoToast(reply.msg());
            co_return;
        }
    }
    dismissStatusToast();
    BatchPageParts::showTasks(this, m_websitesArguments);
}

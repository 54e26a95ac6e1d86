/*
 * Edits, generates and runs one SQL script held in m_script. Typing reaches m_script through the
 * input's change callback, while text from replies is stored there first and shown by redraw().
 * The constructor builds the widgets, draws them and starts the first load; switching the mode or
 * dropping an Excel file replaces the script. A run validates the text, asks the user and sends
 * the pieces in order. Each coroutine tests a QPointer after an await before it touches the page
 * again.
 */
#include "sites/ui/batch_sql_page.h"

#include "base/json_read.h"
#include "common/forms/file_drop_filter.h"
#include "common/forms/form_validator.h"
#include "common/forms/labelled_checkbox.h"
#include "common/overlay/overlay.h"
#include "common/style/tap_area.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "sites/batch_script_requests.h"
#include "sites/sql_script.h"
#include "sites/ui/batch_icons.h"
#include "sites/ui/batch_page_parts.h"
#include "sites/ui/script_bar.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
constexpr int kDropIconSize = 64;
} // namespace

BatchSqlPage::BatchSqlPage(const QJsonObject &arguments, QWidget *parent)
    : QWidget(parent), m_target(BatchTarget::fromArguments(arguments)),
      m_websitesArguments(BatchTarget::websitesArguments(arguments))
{
    setObjectName(QStringLiteral("batchSqlPage"));

    QPushButton *runButton = BatchPageParts::runButton(QStringLiteral("执行SQL脚本"));
    connect(runButton, &QPushButton::clicked, this, &BatchSqlPage::run);
    QVBoxLayout *columnLayout =
        BatchPageParts::framedColumn(this, QStringLiteral("执行SQL"), runButton,
                                     QStringLiteral("batchSqlColumn"), QStringLiteral("batchSqlScroll"));
    columnLayout->setSpacing(15);

    // The drop area for the Excel file, with the template link in its corner.
    auto *drop = new QFrame;
    drop->setObjectName(QStringLiteral("sqlDropArea"));
    drop->setFixedHeight(170);
    new FileDropFilter(
        drop, [this](bool dragging) { setDragging(dragging); },
        [this](const QList<QUrl> &urls) {
            // A URL that is not a local file becomes an empty string here. The list is handed on
            // whole, and importSqlExcel() puts it to dropRefusal() before using a path.
            QStringList paths;
            for (const QUrl &url : urls)
                paths.append(url.toLocalFile());
            importSqlExcel(paths);
        });
    auto *dropLayout = new QGridLayout(drop);
    dropLayout->setContentsMargins(12, 12, 12, 8);
    auto *dropCentre = new QWidget;
    auto *centreLayout = new QVBoxLayout(dropCentre);
    centreLayout->setContentsMargins(0, 0, 0, 0);
    centreLayout->setSpacing(10);
    m_dropIcon = new QLabel;
    m_dropIcon->setObjectName(QStringLiteral("sqlDropIcon"));
    m_dropIcon->setFixedSize(kDropIconSize, kDropIconSize);
    centreLayout->addWidget(m_dropIcon, 0, Qt::AlignHCenter);
    m_dropText = UiHelpers::plainText(QString(), {}, 1);
    m_dropText->setObjectName(QStringLiteral("sqlDropText"));
    m_dropText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    centreLayout->addWidget(m_dropText, 0, Qt::AlignHCenter);
    dropLayout->addWidget(dropCentre, 0, 0, Qt::AlignCenter);
    auto *downloadIcon = new QLabel;
    downloadIcon->setPixmap(batchIcon(QStringLiteral("download"), Style::indigoAccent).pixmap(16, 16));
    downloadIcon->setFixedSize(16, 16);
    TapArea *templateLink = UiHelpers::labelledTapRow(
        downloadIcon, [this] { downloadSqlTemplate(); },
        UiHelpers::plainText(QStringLiteral("下载EXCEL范本"), {}, 1, Style::indigoAccent),
        QMargins(6, 4, 6, 4), QString(), 4);
    templateLink->setObjectName(QStringLiteral("sqlTemplateLink"));
    // Shares grid cell (0, 0) with the centred icon and text; the alignments keep the two apart,
    // so the link does not push the centre aside.
    dropLayout->addWidget(templateLink, 0, 0, Qt::AlignRight | Qt::AlignBottom);
    columnLayout->addWidget(drop);

    // The SQL box with its bar over the top edge.
    m_scriptInput = new TextInput({
        .hint = SqlScript::hintText(m_allSame),
        .maxLines = 20,
        .valueCheck = [](const QString &text) { return SqlScript::scriptRefusal(text); },
        .onChange = [this](const QString &text) { m_script = text; },
        .padding = QMargins(15, ScriptBar::barHeight + 12, 15, 15),
    });
    m_scriptInput->setObjectName(QStringLiteral("sqlScriptInput"));
    m_barText = UiHelpers::plainText(QString(), {}, 1, Style::text87);
    m_barText->setObjectName(QStringLiteral("sqlBarText"));
    auto *bar = new ScriptBar(m_scriptInput, m_barText);
    bar->setObjectName(QStringLiteral("sqlScriptBar"));
    m_allSameBox = new LabelledCheckbox({
        .value = m_allSame,
        .label = UiHelpers::plainText(QStringLiteral("统一执行以下脚本"), {}, 1, Style::text87),
        .onChange = [this](bool value) { changeAllSame(value); },
    });
    m_allSameBox->setObjectName(QStringLiteral("allSameBox"));
    bar->row()->addWidget(m_allSameBox, 0, Qt::AlignVCenter);
    columnLayout->addWidget(m_scriptInput);
    columnLayout->addStretch(1);

    // Fills in the icon and texts that were created empty. It uses all five widget members, so it
    // comes after the last of them is made.
    redraw();
    loadSqlScript();
}

BatchSqlPage::~BatchSqlPage() = default;

void BatchSqlPage::setDragging(bool dragging)
{
    m_dragging = dragging;
    redraw();
}

void BatchSqlPage::redraw()
{
    m_dropIcon->setPixmap(batchIcon(QStringLiteral("file"), m_dragging ? Style::text87 : Style::grey)
                              .pixmap(kDropIconSize, kDropIconSize));
    m_dropText->setText(m_dragging ? QStringLiteral("请请松开鼠标")
                                   : QStringLiteral("将EXCEL文件拖到此处，自动生成SQL脚本。"));
    m_dropText->setColor(m_dragging ? Style::indigoAccent : Style::grey);
    m_barText->setText(SqlScript::barText(m_domains.size(), m_allSame));
    m_allSameBox->setValue(m_allSame);
    m_scriptInput->setHint(SqlScript::hintText(m_allSame));
    // The text is set only when it differs, so a redraw caused by dragging or by the bar does not
    // reset the box the user is typing in.
    if (m_scriptInput->text() != m_script)
        m_scriptInput->setText(m_script);
}

QCoro::Task<> BatchSqlPage::loadSqlScript()
{
    QPointer self(this);
    showStatusToast();
    // The script sent is empty when the page opens and also after a mode switch, since
    // changeAllSame() clears it first.
    const BackendReply reply = co_await makeSqlScript(m_target, m_script);
    if (!self)
        co_return;
    // After a failure the script and the domain list keep their earlier values.
    if (!reply.ok()) {
        showInfoToast(reply.msg());
        co_return;
    }
    dismissStatusToast();
    // With one script for every website the returned script is ignored and the box keeps the
    // user's text; only the domain list is taken, which supplies the count in the bar.
    if (!m_allSame)
        m_script = SqlScript::normaliseLineEnds(reply.text(QStringLiteral("script")));
    m_domains = JsonRead::textList(reply.value(QStringLiteral("domain_list")));
    redraw();
}

// The old script is dropped because the two modes expect different text. The load runs up to its
// await and returns, so redraw() shows the new mode and an empty box at once; in the per-website
// mode the reply fills the box later.
void BatchSqlPage::changeAllSame(bool allSame)
{
    m_allSame = allSame;
    m_script.clear();
    loadSqlScript();
    redraw();
}

QCoro::Task<> BatchSqlPage::downloadSqlTemplate()
{
    QPointer self(this);
    showStatusToast();
    // Asks for a template for the domains of the last successful load; until one has succeeded the
    // list is empty.
    const BackendReply reply = co_await makeSqlExcelDemo(m_domains);
    if (!self)
        co_return;
    if (!reply.ok()) {
        showInfoToast(reply.msg());
        co_return;
    }
    showSuccessToast(SqlScript::templateSavedText(reply.text(QStringLiteral("excel_path"))), 10000);
}

// The paths are taken by value so that the coroutine owns them after the drop callback has
// returned.
QCoro::Task<> BatchSqlPage::importSqlExcel(QStringList localPaths)
{
    QPointer self(this);
    // An empty refusal means the drop is accepted. The check has to come before first(), which
    // needs a list that is not empty.
    const QString refusal = SqlScript::dropRefusal(localPaths);
    if (!refusal.isEmpty()) {
        showInfoToast(refusal);
        co_return;
    }
    showStatusToast(QStringLiteral("正在生成脚本"));
    const QString path = localPaths.first();
    const BackendReply reply = co_await makeSqlFromExcel(path);
    if (!self)
        co_return;
    if (!reply.ok()) {
        showInfoToast(reply.msg());
        co_return;
    }
    m_script = SqlScript::normaliseLineEnds(reply.text(QStringLiteral("script")));
    // An imported script is written per website, so the mode changes with it. The field is set
    // directly because changeAllSame() would clear the imported script and load another.
    m_allSame = false;
    redraw();
    dismissStatusToast();
}

QCoro::Task<> BatchSqlPage::run()
{
    QPointer self(this);
    // A text that fails validation ends the run before the user is asked anything.
    if (!FormValidator{m_scriptInput}.validate())
        co_return;
    const bool confirmed =
        co_await BatchPageParts::confirmRun(this, QStringLiteral("请认真检查SQL脚本，此操作不可撤回！"));
    if (!self || !confirmed)
        co_return;
    showStatusToast(QStringLiteral("提交并执行SQL脚本"));
    // Piece after piece, each awaited; a closed screen sends no further piece.
    const QStringList pieces = SqlScript::pieces(m_script);
    // Target and mode are copied, and the pieces are already cut, so all of them are sent under
    // the same conditions. If the checkbox is switched after the second of five pieces, the other
    // three still go out with the mode the run started with.
    const BatchTarget target = m_target;
    const bool allSame = m_allSame;
    for (const QString &piece : pieces) {
        const BackendReply reply = co_await runSql(target, piece, allSame);
        if (!self)
            co_return;
        // The first failure ends the run. If the third of five pieces fails, the first two have
        // been sent, the last two are not, and the page stays open with its script.
        if (!reply.ok()) {
            showInfoToast(reply.msg());
            co_return;
        }
    }
    dismissStatusToast();
    BatchPageParts::showTasks(this, m_websitesArguments);
}

/*
 * Shows one server's load as three gauges beside a panel area that holds either the host facts or
 * the log, with a notice on top while the panel is not bound. While the card is live, a
 * ServerLoadMonitor reports changes: onViewChanged copies its view into m_view, and redraw writes
 * m_host and m_view into the widgets. Without a monitor the last view stays on show. The card also
 * tells its owner through onLogHover when the pointer enters or leaves the log, and a left click
 * on the log copies it.
 */
#include "servers/ui/host_load_card.h"

#include "base/json_read.h"
#include "common/overlay/overlay.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "servers/server_load_monitor.h"
#include "common/dialogs/dialog_parts.h"
#include "servers/ui/load_gauge.h"
#include "servers/ui/panel_binding_dialog.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int kAreaHeight = 88;

// A gauge with its label under it.
QWidget *gaugeColumn(LoadGauge *gauge, TextLabel *label)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(gauge, 0, Qt::AlignHCenter);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(label);
    return column;
}

TextLabel *factLine(const QString &objectName)
{
    // Starts empty; redraw fills in the text.
    TextLabel *label = UiHelpers::smallWrapText(QString(), {}, 1, Style::text87);
    label->setObjectName(objectName);
    return label;
}
} // namespace

HostLoadCard::HostLoadCard(const QJsonObject &host, std::function<void(bool)> onLogHover, QWidget *parent)
    : QWidget(parent), m_host(host), m_onLogHover(std::move(onLogHover))
{
    setObjectName(QStringLiteral("hostLoadCard"));
    setFixedHeight(kAreaHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    m_load = new LoadGauge;
    m_load->setObjectName(QStringLiteral("loadGauge"));
    m_loadWord = UiHelpers::smallWrapText(QString(), {}, 1, Style::text87);
    m_loadWord->setObjectName(QStringLiteral("loadWord"));
    m_cpu = new LoadGauge;
    m_cpu->setObjectName(QStringLiteral("cpuGauge"));
    m_cpuLabel = UiHelpers::smallWrapText(QString(), {}, 1, Style::text87);
    m_cpuLabel->setObjectName(QStringLiteral("cpuLabel"));
    m_memory = new LoadGauge;
    m_memory->setObjectName(QStringLiteral("memoryGauge"));
    m_memoryLabel = UiHelpers::smallWrapText(QString(), {}, 1, Style::text87);
    m_memoryLabel->setObjectName(QStringLiteral("memoryLabel"));
    row->addWidget(gaugeColumn(m_load, m_loadWord), 1);
    row->addWidget(gaugeColumn(m_cpu, m_cpuLabel), 1);
    row->addWidget(gaugeColumn(m_memory, m_memoryLabel), 1);

    // The panel area: the facts or the log, and over them the not-bound notice.
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("panelArea"));
    auto *stack = new QGridLayout(panel);
    stack->setContentsMargins(0, 0, 0, 0);

    m_facts = new QWidget;
    m_facts->setObjectName(QStringLiteral("hostFacts"));
    auto *facts = new QVBoxLayout(m_facts);
    facts->setContentsMargins(4, 6, 4, 6);
    facts->setSpacing(6);
    m_address = factLine(QStringLiteral("factAddress"));
    facts->addWidget(m_address);
    auto *figures = new QHBoxLayout;
    figures->setSpacing(16);
    m_cpuFact = factLine(QStringLiteral("factCpu"));
    m_memoryFact = factLine(QStringLiteral("factMemory"));
    figures->addWidget(m_cpuFact);
    figures->addWidget(m_memoryFact);
    figures->addStretch(1);
    facts->addLayout(figures);
    m_os = factLine(QStringLiteral("factOs"));
    facts->addWidget(m_os);
    facts->addStretch(1);
    // The facts and the log box share cell 0,0. redraw shows exactly one of them, so they do not
    // cover each other.
    stack->addWidget(m_facts, 0, 0);

    m_logBox = new QFrame;
    m_logBox->setObjectName(QStringLiteral("logBox"));
    m_logBox->setCursor(Qt::PointingHandCursor);
    // The filter sits on the box alone. Clicks on the title or the text reach it because Qt passes
    // a mouse event that a child leaves unhandled on to its parent.
    m_logBox->installEventFilter(this);
    auto *log = new QVBoxLayout(m_logBox);
    log->setContentsMargins(10, 4, 4, 6);
    log->setSpacing(2);
    m_logTitle = UiHelpers::smallWrapText(QString(), {}, 1, QColor(0xBD, 0xBD, 0xBD));
    m_logTitle->setObjectName(QStringLiteral("logTitle"));
    log->addWidget(m_logTitle);
    m_logScroll = new QScrollArea;
    m_logScroll->setObjectName(QStringLiteral("logScroll"));
    // Resizable, so the log label takes the viewport's width; with the horizontal bar off, the
    // user gets no bar to scroll sideways.
    m_logScroll->setWidgetResizable(true);
    m_logScroll->setFrameShape(QFrame::NoFrame);
    m_logScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_logContent = UiHelpers::smallWrapText(QString(), {}, 0, Qt::white);
    m_logContent->setObjectName(QStringLiteral("logContent"));
    m_logScroll->setWidget(m_logContent);
    log->addWidget(m_logScroll, 1);
    stack->addWidget(m_logBox, 0, 0);

    m_notice = new QFrame;
    m_notice->setObjectName(QStringLiteral("unboundNotice"));
    auto *notice = new QVBoxLayout(m_notice);
    notice->setContentsMargins(10, 8, 10, 8);
    notice->setSpacing(6);
    TextLabel *noticeText =
        UiHelpers::smallWrapText(QStringLiteral("宝塔面板已安装，但是没有绑定账号！"), {}, 2, Qt::white);
    noticeText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    notice->addWidget(noticeText);
    auto *bindButton = new QPushButton(QStringLiteral("马上绑定"));
    bindButton->setObjectName(QStringLiteral("bindNowButton"));
    bindButton->setProperty("buttonRole", QStringLiteral("primary"));
    bindButton->setCursor(Qt::PointingHandCursor);
    connect(bindButton, &QPushButton::clicked, this, &HostLoadCard::bind);
    notice->addWidget(bindButton, 0, Qt::AlignHCenter);
    // Added last to the shared cell, so it is stacked above the facts and the log and its button
    // receives the clicks.
    stack->addWidget(m_notice, 0, 0);
    row->addWidget(panel, 3);

    // Fills the labels from m_host and the initial view, as no monitor exists yet.
    redraw();
}

HostLoadCard::~HostLoadCard()
{
    // Ends the monitor while the card's members still exist. As a child object it would otherwise
    // be deleted by the base class destructor, after those members are gone. Deleting null does
    // nothing, so a card that is not live needs no test.
    delete m_monitor.data();
}

void HostLoadCard::setHost(const QJsonObject &host)
{
    // m_host is stored first, so that a view change raised while the monitor takes the new host is
    // already drawn with it.
    m_host = host;
    if (m_monitor)
        m_monitor->setHost(host);
    redraw();
}

void HostLoadCard::setLive(bool live)
{
    // Asking for the state the card is already in does nothing, which keeps a second monitor from
    // being created beside the first.
    if (live == isLive())
        return;
    if (live) {
        m_monitor = new ServerLoadMonitor(m_host, this);
        connect(m_monitor, &ServerLoadMonitor::viewChanged, this, &HostLoadCard::onViewChanged);
    } else {
        // Nothing resets m_monitor here, so it has to turn null by itself when the monitor is
        // deleted; the null tests in setHost and onViewChanged rely on that. m_view is kept, so
        // the gauges hold their last values.
        delete m_monitor.data();
    }
}

void HostLoadCard::onViewChanged()
{
    if (!m_monitor)
        return;
    m_view = m_monitor->view();
    redraw();
}

void HostLoadCard::redraw()
{
    m_load->setValue(m_view.load);
    m_cpu->setValue(m_view.cpu);
    m_memory->setValue(m_view.memory);
    m_loadWord->setText(m_view.loadWord);
    // This label and the facts come from the host record, the gauges and the other labels from the
    // view. After setHost the former change at once, the latter when the monitor reports a new
    // view.
    m_cpuLabel->setText(HostLoad::cpuLabel(m_host));
    m_memoryLabel->setText(m_view.memoryLabel);

    const HostFacts facts = HostLoad::facts(m_host);
    m_address->setText(facts.address);
    m_cpuFact->setText(facts.cpu);
    m_memoryFact->setText(facts.memory);
    m_os->setText(facts.os);

    const bool hasLog = m_view.hasLog();
    m_facts->setVisible(!hasLog);
    m_logBox->setVisible(hasLog);
    m_logTitle->setText(m_view.logTitle);
    m_logContent->setText(m_view.logContent);
    m_notice->setVisible(!m_view.bound);
    // Hiding a visible box raises QEvent::Hide at once, so eventFilter has usually cleared the
    // flag by now and this block does nothing. Testing the flag in both places keeps the owner
    // from being told twice.
    if (!hasLog && m_pointerOverLog) {
        // The log went away under the pointer: the list may scroll again.
        m_pointerOverLog = false;
        if (m_onLogHover)
            m_onLogHover(true);
    }
}

void HostLoadCard::copyLog()
{
    DialogParts::copyText(m_view.logContent, QStringLiteral("日志已复制到粘贴板"));
}

QCoro::Task<> HostLoadCard::bind()
{
    // The card can be destroyed while the binding is awaited; self is then null and the coroutine
    // ends without a toast.
    QPointer self(this);
    const qint64 id = JsonRead::integer(m_host.value(QStringLiteral("id")), 0);
    const QJsonObject account = co_await bindPanelAccount(this, id);
    if (!self || account.isEmpty())
        co_return;
    // The notice goes once a frame reports the panel as bound. When the account could not be
    // kept on this machine, that toast stays in place of this one.
    if (overlayContent() != OverlayContent::InfoToast)
        showSuccessToast(QStringLiteral("宝塔账号绑定成功"));
}

bool HostLoadCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_logBox) {
        switch (event->type()) {
        case QEvent::Enter:
            // Remembers that the owner was told the pointer is on the log, so Leave and Hide
            // arriving one after the other lead to a single onLogHover(true).
            m_pointerOverLog = true;
            if (m_onLogHover)
                m_onLogHover(false);
            break;
        case QEvent::Leave:
        // A box hidden under the pointer may not get a Leave, so Hide has to end the hover too;
        // otherwise the list would stay unable to scroll.
        case QEvent::Hide:
            if (m_pointerOverLog) {
                m_pointerOverLog = false;
                if (m_onLogHover)
                    m_onLogHover(true);
            }
            break;
        case QEvent::MouseButtonPress:
            // The log takes its own taps: they copy it and do not open the server's websites.
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                return true;
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
                // Letting go outside the box copies nothing, as with a button. The release is
                // consumed either way, so it does not travel on to the widgets around the log.
                if (m_logBox->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint()))
                    copyLog();
                return true;
            }
            break;
        default:
            break;
        }
    }
    // Enter, Leave and Hide are only observed here and still reach the box, as do clicks with
    // other buttons.
    return QWidget::eventFilter(watched, event);
}

/*
 * Shows one website as a card of fixed height: a row of picture and texts, with a notice, an
 * action bar, a task layer and round buttons floating above it. The widgets are built once, and
 * setWebsite refills them, so a card can be given another website at any time. A WebsiteCardState
 * derived from the JSON supplies the texts and says which layers are visible. The floating parts
 * belong to no layout of the card, so placeLayers positions them after each refill and each
 * resize. User actions leave as signals carrying the id of the website shown at that moment.
 */
#include "sites/ui/website_card.h"

#include "base/json_read.h"
#include "common/pictures/icons.h"
#include "common/style/tap_area.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "sites/ui/sites_icons.h"
#include "common/overlay/task_spinner.h"
#include "sites/ui/website_picture.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A tool tip of a text from the back-end, shown as the text it is: one that would pass for
// markup is escaped.
constexpr int kRoundButtonSize = 22;
const QColor kSslOn = Style::indigoAccent;
const QColor kSslPending = Style::redAccent;

// There is no default label, so a compiler can warn when a new tone is not handled; Off leaves the
// switch and gets the grey.
QColor sslColour(SslState::Tone tone)
{
    switch (tone) {
    case SslState::Tone::On:
        return kSslOn;
    case SslState::Tone::Pending:
        return kSslPending;
    case SslState::Tone::Off:
        break;
    }
    return Style::grey;
}

} // namespace

WebsiteCard::WebsiteCard(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("websiteCard"));
    setFixedHeight(cardHeight);
    // Makes Qt repaint the card when the mouse enters or leaves it, which hover styling depends
    // on.
    setAttribute(Qt::WA_Hover);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(15, 10, 15, 10);
    row->setSpacing(12);

    m_box = new QCheckBox;
    m_box->setObjectName(QStringLiteral("websiteTickBox"));
    m_box->setCursor(Qt::PointingHandCursor);
    // clicked is used and not toggled, because setChecked does not emit it: a tick set by
    // setTicked is not reported back as the user's.
    connect(m_box, &QCheckBox::clicked, this, [this](bool checked) { emit tickChanged(m_id, checked); });
    row->addWidget(m_box, 0, Qt::AlignVCenter);

    m_picture = new WebsitePicture;
    row->addWidget(m_picture, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(4);
    auto *headingRow = new QHBoxLayout;
    headingRow->setSpacing(4);
    m_heading = UiHelpers::boldText(QString());
    m_heading->setObjectName(QStringLiteral("websiteHeading"));
    headingRow->addWidget(m_heading, 0, Qt::AlignVCenter);
    QToolButton *files = UiHelpers::smallIconButton(
        sitesIcon(QStringLiteral("file"), Style::grey), [this] { request(Action::FileBrowser); }, QString(), 18, 14);
    files->setObjectName(QStringLiteral("fileBrowserButton"));
    headingRow->addWidget(files, 0, Qt::AlignVCenter);
    // The stretch keeps the file button right beside the heading, however short the heading is.
    headingRow->addStretch(1);
    texts->addLayout(headingRow);

    auto *infoRow = new QHBoxLayout;
    infoRow->setSpacing(4);
    m_group = UiHelpers::smallWrapText(QString(), {}, 1);
    m_group->setObjectName(QStringLiteral("websiteGroup"));
    infoRow->addWidget(m_group, 0, Qt::AlignTop);
    QToolButton *groupEdit = UiHelpers::smallIconButton(
        commonIcon(QStringLiteral("edit"), Style::grey), [this] { request(Action::ChangeGroup); },
        QStringLiteral("修改分组"), 16, 12);
    groupEdit->setObjectName(QStringLiteral("groupEditButton"));
    infoRow->addWidget(groupEdit, 0, Qt::AlignTop);
    infoRow->addSpacing(10);
    m_server = UiHelpers::smallWrapText(QString(), {}, 1);
    m_server->setObjectName(QStringLiteral("websiteServer"));
    infoRow->addWidget(m_server, 0, Qt::AlignTop);
    infoRow->addSpacing(10);
    m_domains = UiHelpers::smallWrapText(QString(), {}, 2);
    m_domains->setObjectName(QStringLiteral("websiteDomains"));
    // The domains alone have a stretch factor, so they get the width that group and server leave
    // over.
    infoRow->addWidget(m_domains, 1, Qt::AlignTop);
    texts->addLayout(infoRow);
    texts->addStretch(1);
    row->addLayout(texts, 1);

    // The action bar, at the lower right.
    m_actionBar = new QWidget(this);
    m_actionBar->setObjectName(QStringLiteral("websiteActionBar"));
    auto *bar = new QHBoxLayout(m_actionBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(2);
    // Only the back-office and SSL actions are kept in members, since setWebsite changes them; the
    // other labels stay as built.
    bar->addWidget(actionLabel(QStringLiteral("首页"), QStringLiteral("打开首页"), Action::FrontPage,
                               QStringLiteral("frontPageAction")));
    m_backOffice = actionLabel(QStringLiteral("后台"), QStringLiteral("管理后台"), Action::BackOffice,
                               QStringLiteral("backOfficeAction"));
    bar->addWidget(m_backOffice);
    m_sslIcon = new QLabel;
    m_sslIcon->setFixedSize(13, 13);
    m_sslText = UiHelpers::smallWrapText(QStringLiteral("SSL"), {}, 1, kSslOn);
    m_sslText->setObjectName(QStringLiteral("sslText"));
    m_ssl = UiHelpers::labelledTapRow(
        m_sslIcon, [this] { request(Action::Https); }, m_sslText, QMargins(5, 2, 5, 2), QString(), 2);
    m_ssl->setObjectName(QStringLiteral("sslAction"));
    bar->addWidget(m_ssl);
    bar->addWidget(actionLabel(QStringLiteral("站包"), QStringLiteral("生成站包"), Action::ExportPackage,
                               QStringLiteral("exportAction")));
    bar->addWidget(actionLabel(QStringLiteral("面板"), QStringLiteral("访问宝塔面板"), Action::Panel,
                               QStringLiteral("panelAction")));
    bar->addWidget(actionLabel(QStringLiteral("编辑"), QStringLiteral("修改网站基本信息"), Action::Edit,
                               QStringLiteral("editAction")));

    // The notice layer.
    m_notice = new QWidget(this);
    m_notice->setObjectName(QStringLiteral("websiteNotice"));
    m_notice->setAttribute(Qt::WA_StyledBackground);
    auto *notice = new QVBoxLayout(m_notice);
    // The right margin of 40 keeps the text clear of the round buttons, which are 22 wide and end
    // 8 before the edge: they take up 30, leaving a gap of 10. The task layer below uses the same
    // margin.
    notice->setContentsMargins(14, 8, 40, 8);
    notice->setSpacing(2);
    auto *noticeTitle = new QLabel(QStringLiteral("消息提示"));
    noticeTitle->setObjectName(QStringLiteral("noticeTitle"));
    noticeTitle->setTextFormat(Qt::PlainText);
    notice->addWidget(noticeTitle);
    m_noticeText = new QLabel;
    m_noticeText->setObjectName(QStringLiteral("noticeText"));
    // By default a QLabel guesses whether its text is markup; this shows a tip's characters as
    // they are.
    m_noticeText->setTextFormat(Qt::PlainText);
    m_noticeText->setWordWrap(true);
    m_noticeText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_noticeText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    notice->addWidget(m_noticeText, 1);

    // The task layer.
    m_task = new QWidget(this);
    m_task->setObjectName(QStringLiteral("websiteTask"));
    m_task->setAttribute(Qt::WA_StyledBackground);
    auto *task = new QHBoxLayout(m_task);
    task->setContentsMargins(20, 8, 40, 8);
    task->setSpacing(12);
    m_spinner = new TaskSpinner(28);
    task->addWidget(m_spinner, 0, Qt::AlignVCenter);
    m_taskText = new TextLabel;
    m_taskText->setObjectName(QStringLiteral("taskText"));
    m_taskText->setTextRole(QStringLiteral("small"));
    m_taskText->setColor(Qt::white);
    m_taskText->setMaxLines(4);
    // Breaking anywhere lets a long path or address without spaces wrap within the four lines.
    m_taskText->setWrap(TextLabel::Wrap::Anywhere);
    task->addWidget(m_taskText, 1, Qt::AlignVCenter);

    m_stop = roundButton(QStringLiteral("close"), QStringLiteral("停止任务"), Action::StopTask,
                         QStringLiteral("stopTaskButton"), QStringLiteral("grey"));
    m_clear = roundButton(QStringLiteral("close"), QStringLiteral("清除消息"), Action::ClearTip,
                          QStringLiteral("clearTipButton"), QStringLiteral("grey"));
    m_panelCheck = roundButton(QStringLiteral("panel"), QStringLiteral("打开宝塔面板"), Action::PanelCheck,
                               QStringLiteral("panelCheckButton"), QStringLiteral("primary"));

    // Layers from bottom to top: notice, action bar, task, round buttons. Set once: raising a
    // shown layer repaints it.
    m_notice->raise();
    m_actionBar->raise();
    m_task->raise();
    m_stop->raise();
    m_clear->raise();
    m_panelCheck->raise();

    // Everything floating starts hidden, so a card shown before its first setWebsite has no empty
    // layers on it.
    m_actionBar->hide();
    m_notice->hide();
    m_task->hide();
    m_stop->hide();
    m_clear->hide();
    m_panelCheck->hide();
}

TapArea *WebsiteCard::actionLabel(const QString &text, const QString &tooltip, Action action,
                                  const QString &objectName)
{
    TextLabel *label = UiHelpers::smallWrapText(text, {}, 1, Style::indigoAccent);
    TapArea *area = UiHelpers::labelledTapRow(label, [this, action] { request(action); }, nullptr,
                                              QMargins(5, 2, 5, 2), tooltip);
    area->setObjectName(objectName);
    return area;
}

// The button is a direct child of the card and in no layout, so it can lie above the layers;
// placeLayers gives it its position.
QToolButton *WebsiteCard::roundButton(const QString &icon, const QString &tooltip, Action action,
                                      const QString &objectName, const QString &role)
{
    auto *button = new QToolButton(this);
    button->setObjectName(objectName);
    // A dynamic property that a style sheet can select on, so buttons of the same class can look
    // different.
    button->setProperty("roundRole", role);
    button->setIcon(sitesIcon(icon, Qt::white));
    button->setIconSize(QSize(14, 14));
    button->setFixedSize(kRoundButtonSize, kRoundButtonSize);
    button->setToolTip(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QToolButton::clicked, this, [this, action] { request(action); });
    return button;
}

// Reads m_id at the click, so a refilled card reports the website it shows now.
void WebsiteCard::request(Action action)
{
    emit actionRequested(m_id, action);
}

void WebsiteCard::setWebsite(const QJsonObject &website, const QHash<qint64, QString> &groupNames)
{
    m_id = JsonRead::integer(website.value(QStringLiteral("id")), 0);
    const WebsiteCardState state = WebsiteCardState::of(website, groupNames);
    // m_state holds defaults before the first call, and a website may happen to match them.
    // Without this flag the comparisons below would then skip the first setup, and the lock icon,
    // which the constructor leaves blank, would stay missing.
    const bool first = !m_hasState;
    m_hasState = true;
    const WebsiteCardState old = m_state;
    m_state = state;

    m_heading->setText(state.heading);
    m_group->setText(state.groupName);
    m_server->setText(state.serverText);
    m_domains->setText(state.domainsText);
    if (first || old.domainsTooltip != state.domainsTooltip)
        m_domains->setToolTip(UiHelpers::plainToolTip(state.domainsTooltip));
    m_picture->setAddresses(state.image, WebsitePicture::badgeAddress(state.badgePath));

    // The lock is drawn from its SVG again only when the tone changes, not on every refresh.
    if (first || old.ssl.tone() != state.ssl.tone()) {
        const QColor colour = sslColour(state.ssl.tone());
        m_sslIcon->setPixmap(sitesIcon(QStringLiteral("lock"), colour).pixmap(13, 13));
        m_sslText->setColor(colour);
    }
    // Set on every call, because the text may change while the tone stays the same.
    m_ssl->setToolTip(state.ssl.labelTooltip());
    m_backOffice->setVisible(state.showsBackOffice);

    if (m_noticeText->text() != state.tip)
        m_noticeText->setText(TextLabel::shownPart(state.tip));
    m_taskText->setText(state.msg);

    m_actionBar->setVisible(state.showsActionBar);
    m_notice->setVisible(state.showsNotice);
    m_task->setVisible(state.showsTask);
    m_stop->setVisible(state.showsStopButton);
    m_clear->setVisible(state.showsClearButton);
    m_panelCheck->setVisible(state.showsPanelButton);
    // Comes after the visibility changes: a hidden back-office label takes no room in the action
    // bar's layout, so the bar's size hint, and with it the bar's left edge, depends on them.
    placeLayers();
}

void WebsiteCard::setTicked(bool ticked)
{
    if (m_box->isChecked() != ticked)
        m_box->setChecked(ticked);
}

bool WebsiteCard::isTicked() const
{
    return m_box->isChecked();
}

// The floating parts are anchored to the right and bottom edges, and no layout moves them when the
// card's size changes.
void WebsiteCard::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    placeLayers();
}

void WebsiteCard::placeLayers()
{
    const QSize barSize = m_actionBar->sizeHint();
    // Keeps the bar 12 from the right edge and 6 from the bottom. In a card 800 wide, a bar whose
    // hint is 300 wide starts at 800 - 300 - 12 = 488.
    m_actionBar->setGeometry(width() - barSize.width() - 12, height() - barSize.height() - 6, barSize.width(),
                             barSize.height());
    // The notice leaves the first noticeInset pixels of the card uncovered. The task layer covers
    // the whole card, so clicks do not reach the tick box while it is shown.
    m_notice->setGeometry(noticeInset, 0, width() - noticeInset, height());
    m_task->setGeometry(rect());
    // The round buttons at the right edge, the panel button under the other two.
    const int x = width() - kRoundButtonSize - 8;
    // Stop and clear share one spot; if both were visible, clear would lie on top because it was
    // raised later. The panel button's top is at 10 + 22 + 8 = 40.
    m_stop->move(x, 10);
    m_clear->move(x, 10);
    m_panelCheck->move(x, 10 + kRoundButtonSize + 8);
}

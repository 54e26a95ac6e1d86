/*
 * Lets the user compose one publishing job held in m_setup, a JSON object whose nested parts web
 * and cron carry the chosen sites and the daily schedule. The handlers write a choice into m_setup
 * first and then call a redraw method, which derives highlights, ticks and the count from it. Site
 * pages are requested through the grid, and a new group or search filter enters the setup only
 * once its first page has arrived. Submitting validates, asks for a name, then for the AI notice,
 * stores the result and closes with it. Code that resumes after a co_await first checks that the
 * dialog still exists.
 */
#include "writing/ui/publish_task_dialog.h"

#include "base/app_globals.h"
#include "base/json_read.h"
#include "base/list_rows.h"
#include "base/selection_state.h"
#include "base/settings_store.h"
#include "common/dialogs/alert_dialog.h"
#include "common/dialogs/common_actions.h"
#include "common/dialogs/dialog_parts.h"
#include "common/lists/empty_state_view.h"
#include "common/forms/form_validator.h"
#include "common/forms/header_search.h"
#include "common/forms/labelled_checkbox.h"
#include "common/forms/number_stepper.h"
#include "common/overlay/overlay.h"
#include "common/lists/paged_tile_grid.h"
#include "common/lists/recycled_card_grid.h"
#include "common/style/tap_area.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "sites/site_group_requests.h"
#include "sites/site_requests.h"
#include "writing/publish_setup.h"
#include "writing/ui/ai_content_notice.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {
constexpr int kGroupWidth = 150;
constexpr int kSiteWidth = 360;
constexpr int kOptionsWidth = 320;
constexpr int kBodyHeight = 420;
constexpr int kSiteRowHeight = 58;
constexpr int kTimeWidth = 70;
constexpr int kNumberWidth = 86;
constexpr qint64 kSitesPerPage = 100;

// Keys of the two nested objects inside the setup. web() and cron() hand out copies of them, so a
// change takes effect only once the whole object has been inserted again under its key.
const QString kWeb = QStringLiteral("web");
const QString kCron = QStringLiteral("cron");
const QString kCheckAll = QStringLiteral("check_all");

// Redraws a widget whose look follows its "selected" property.
void markSelected(QWidget *widget, bool selected)
{
    // The isValid() part matters on the first call: an unset property also reads as false, so
    // without it a widget that starts unselected would return here and never get an explicit
    // selected=false for the style sheet to match.
    if (widget->property("selected").toBool() == selected && widget->property("selected").isValid())
        return;
    widget->setProperty("selected", selected);
    // Qt does not evaluate property selectors again when a dynamic property changes. Taking the
    // style off and putting it back forces that, and the early return above spares this cost for
    // widgets whose state stays the same.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

QPushButton *choiceButton(const QString &text, const QString &objectName)
{
    auto *button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setProperty("interfaceChoice", true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

TextLabel *heading(const QString &text)
{
    TextLabel *label = UiHelpers::boldText(text);
    label->setObjectName(QStringLiteral("publishHeading"));
    return label;
}

// Shows nothing when the check carries neither an info nor an error toast. Whether the schedule
// passed is a separate field, so callers must look at check.passed and not at whether a toast
// appeared.
void showCheckToast(const ScheduleCheck &check)
{
    if (check.toast == ScheduleCheck::Toast::Info)
        showInfoToast(check.message);
    else if (check.toast == ScheduleCheck::Toast::Error)
        showErrorToast(check.message);
}

SelectionState selectionOf(const QJsonObject &web)
{
    return SelectionState::fromJson(web);
}
} // namespace

// Fills m_setup before any widget is made, because the search box, the schedule fields and the
// checkbox take their first values from it. The columns are then built from left to right, and the
// first load starts last.
PublishTaskDialog::PublishTaskDialog(DialogLauncher::PublishTaskOptions options, QWidget *parent)
    : DialogLayer(parent), m_options(std::move(options)), m_setup(PublishSetup::defaultSetup())
{
    setObjectName(QStringLiteral("publishTaskDialog"));
    // The stored schedule first; a setup to edit then replaces everything, its schedule too.
    if (const std::optional<QJsonObject> stored = PublishSetup::storedCron())
        m_setup.insert(kCron, *stored);
    if (!m_options.values.isEmpty())
        m_setup = PublishSetup::setupFrom(m_options.values);
    // The list starts with a fixed entry of id 0, which is also the default gid of SiteFilter. It
    // is therefore highlighted while no group is chosen, and it remains usable if loading the real
    // groups fails.
    m_groups.append(QJsonObject{{QStringLiteral("id"), 0}, {QStringLiteral("name"), QStringLiteral("全部网站")}});

    // The width is the three columns plus the two gaps of 10 between them: 150 + 360 + 320 + 20 =
    // 850. A change to the body's spacing or to a column has to be carried into this sum.
    QVBoxLayout *column = DialogParts::titledColumn(this, QStringLiteral("发布到网站"), QStringLiteral("publishTaskContent"),
                                                    kGroupWidth + kSiteWidth + kOptionsWidth + 20);
    column->setSpacing(10);
    auto *body = new QHBoxLayout;
    body->setSpacing(10);

    // Site groups.
    auto *groupHolder = new QWidget;
    m_groupColumn = new QVBoxLayout(groupHolder);
    m_groupColumn->setContentsMargins(0, 0, 0, 0);
    m_groupColumn->setSpacing(2);
    // The stretch stays the last item of the column: redrawGroups() inserts its rows at index 0
    // and up, ahead of it, which keeps them packed at the top.
    m_groupColumn->addStretch(1);
    QScrollArea *groupScroll = UiHelpers::verticalScroll(groupHolder);
    groupScroll->setObjectName(QStringLiteral("publishGroups"));
    groupScroll->setFixedSize(kGroupWidth, kBodyHeight);
    body->addWidget(groupScroll);

    // Websites.
    m_siteArea = new QStackedWidget;
    m_siteArea->setObjectName(QStringLiteral("publishSiteArea"));
    m_siteArea->setFixedSize(kSiteWidth, kBodyHeight);
    auto *empty = new EmptyStateView(QStringLiteral("暂无网站，请先创建或导入网站。"));
    empty->setObjectName(QStringLiteral("noPublishSites"));
    // The order of the two addWidget() calls on m_siteArea is relied on later: redrawSites()
    // selects index 0 for this empty view and index 1 for the list.
    m_siteArea->addWidget(empty);
    auto *sites = new QWidget;
    auto *siteColumn = new QVBoxLayout(sites);
    siteColumn->setContentsMargins(0, 0, 0, 0);
    siteColumn->setSpacing(8);
    // What is typed is a draft: only the search button (or a group tap) changes the filter.
    m_search = new HeaderSearch({
        .hint = QStringLiteral("搜索网站域名、标题..."),
        .width = 0,
        .onSearch = [this] { search(); },
    });
    m_search->setObjectName(QStringLiteral("publishSiteSearch"));
    m_search->input()->setText(JsonRead::text(web().value(QStringLiteral("keyword"))));
    siteColumn->addWidget(m_search);
    // The asynchronous handler is needed because ticking may first ask for confirmation.
    // changeAll() answers false when the change was refused, and true once the setup holds it.
    m_all = new LabelledCheckbox({
        .label = UiHelpers::plainText(QStringLiteral("全选"), {}, 1, Style::text87),
        .onChangeAsync = [this](bool on) { return changeAll(on); },
        .followsEveryUpdate = true,
    });
    m_all->setObjectName(QStringLiteral("allSitesCheck"));
    siteColumn->addWidget(m_all);
    // The width limit of 4 * 360 = 1440 is far above the 360 pixels of the site area, so the tiles
    // form a single column. makeCard builds blank rows and bind fills them, which lets a row be
    // reused for another website.
    m_grid = new PagedTileGrid({
        .maxTileWidth = 4 * kSiteWidth,
        .tileHeight = kSiteRowHeight,
        .spacing = 6,
        .listKey = QStringLiteral("web_list"),
        .fetchPage = [this](int page) { return fetchSites(page); },
        .makeCard = [this] { return makeSiteRow(); },
        .bind = [this](QWidget *row, int at) { bindSiteRow(row, at); },
    });
    m_grid->setObjectName(QStringLiteral("publishSites"));
    connect(m_grid, &PagedTileGrid::pageSettled, this, &PublishTaskDialog::onSitesSettled);
    auto *gridHolder = new QWidget;
    auto *gridColumn = new QVBoxLayout(gridHolder);
    gridColumn->setContentsMargins(0, 0, 6, 0);
    gridColumn->addWidget(m_grid);
    gridColumn->addStretch(1);
    QScrollArea *siteScroll = UiHelpers::verticalScroll(gridHolder);
    siteScroll->setObjectName(QStringLiteral("publishSiteScroll"));
    m_grid->setScrollArea(siteScroll);
    siteColumn->addWidget(siteScroll, 1);
    m_siteArea->addWidget(sites);
    body->addWidget(m_siteArea);

    QWidget *optionArea = makeOptions();
    optionArea->setFixedSize(kOptionsWidth, kBodyHeight);
    body->addWidget(optionArea);
    column->addLayout(body);

    // Footer.
    auto *footer = new QHBoxLayout;
    m_count = UiHelpers::plainText(QString(), {}, 1, Style::text87);
    m_count->setObjectName(QStringLiteral("chosenSitesCount"));
    footer->addWidget(m_count, 1);
    QPushButton *cancel = DialogParts::actionButton(QStringLiteral("取消"), QStringLiteral("grey"), QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, [this] { finish(); });
    QPushButton *submitButton =
        DialogParts::actionButton(QStringLiteral("提交"), QStringLiteral("primary"), QStringLiteral("submitButton"));
    connect(submitButton, &QPushButton::clicked, this, [this] { submit(); });
    footer->addWidget(cancel);
    footer->addWidget(submitButton);
    column->addLayout(footer);

    // Needs every widget made above, since redraw() uses the buttons, fields and labels without
    // null checks. It also gives the buttons their first selected property and creates the row of
    // the fixed group.
    redraw();
    // Comes last because the coroutine starts running at once, up to its first wait, and already
    // uses the grid and the overlay. Its task is not awaited; it goes on by itself after the
    // constructor returns.
    openingLoad();
}

// Creates the right column and sets the member pointers that redraw() and the schedule checks use,
// so it has to run before either. The controls only write into m_setup; how they look comes from
// redraw().
QWidget *PublishTaskDialog::makeOptions()
{
    auto *area = new QWidget;
    area->setObjectName(QStringLiteral("publishOptions"));
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(4, 0, 0, 0);
    column->setSpacing(10);

    column->addWidget(heading(QStringLiteral("发布模式")));
    auto *modes = new QHBoxLayout;
    modes->setSpacing(8);
    m_oneSite = choiceButton(QStringLiteral("每篇文章只发1个站"), QStringLiteral("oneSiteMode"));
    m_allSites = choiceButton(QStringLiteral("每篇文章发所有站"), QStringLiteral("allSitesMode"));
    // The two mode buttons share the single flag one2more. Neither button unselects the other:
    // redraw() marks one with the flag and the other with its opposite, so exactly one is
    // highlighted, and a missing flag reads as this mode.
    connect(m_oneSite, &QPushButton::clicked, this, [this] {
        m_setup.insert(QStringLiteral("one2more"), false);
        redraw();
    });
    connect(m_allSites, &QPushButton::clicked, this, [this] {
        m_setup.insert(QStringLiteral("one2more"), true);
        redraw();
    });
    modes->addWidget(m_oneSite);
    modes->addWidget(m_allSites);
    modes->addStretch(1);
    column->addLayout(modes);

    column->addWidget(heading(QStringLiteral("更多设置")));
    auto *toggles = new QGridLayout;
    toggles->setHorizontalSpacing(8);
    toggles->setVerticalSpacing(8);
    m_only = choiceButton(QStringLiteral("去重"), QStringLiteral("deduplicationToggle"));
    m_trans = choiceButton(QStringLiteral("翻译"), QStringLiteral("translationToggle"));
    m_image = choiceButton(QStringLiteral("插入图片"), QStringLiteral("imageToggle"));
    m_code = choiceButton(QStringLiteral("插入代码"), QStringLiteral("codeToggle"));
    connect(m_only, &QPushButton::clicked, this, [this] { toggleDeduplication(); });
    connect(m_trans, &QPushButton::clicked, this, [this] { toggleOption(QStringLiteral("trans")); });
    connect(m_image, &QPushButton::clicked, this, [this] { toggleOption(QStringLiteral("insert_img")); });
    connect(m_code, &QPushButton::clicked, this, [this] { toggleOption(QStringLiteral("insert_code")); });
    toggles->addWidget(m_only, 0, 0);
    toggles->addWidget(m_trans, 0, 1);
    toggles->addWidget(m_image, 1, 0);
    toggles->addWidget(m_code, 1, 1);
    toggles->setColumnStretch(2, 1);
    column->addLayout(toggles);

    m_open = new LabelledCheckbox({
        .value = cron().value(QStringLiteral("open")).toBool(),
        .label = UiHelpers::plainText(QStringLiteral("开启定时发布"), {}, 1, Style::text87),
        .onChange = [this](bool on) {
            setCronValue(QStringLiteral("open"), on);
            redraw();
        },
    });
    m_open->setObjectName(QStringLiteral("scheduleOpen"));
    column->addWidget(m_open);

    // Each label is fixed to the width its text needs, so spare room in the line goes to the
    // stretch at its end. It is also collected in m_scheduleLabels, through which redraw() greys
    // the words while the schedule is off.
    auto part = [this](const QString &text) {
        TextLabel *label = UiHelpers::plainText(text, {}, 1, Style::text87);
        label->setFixedWidth(label->sizeHint().width());
        label->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
        label->setMinimumHeight(36);
        m_scheduleLabels.append(label);
        return label;
    };
    // The key is captured by value in onChange because the handler outlives this call, while the
    // parameter is only a reference to a temporary string.
    auto timeBox = [this](const QString &key, const QString &hint, const QString &objectName) {
        auto *box = new TextInput({
            .hint = hint,
            .initialText = JsonRead::text(cron().value(key)),
            .onChange = [this, key](const QString &text) { editTime(key, text); },
            .keepText = false,
            .padding = QMargins(8, 8, 8, 8),
        });
        box->setObjectName(objectName);
        box->setFixedWidth(kTimeWidth);
        return box;
    };

    // A sentence of the schedule: its words around the fields.
    auto sentence = [column](std::initializer_list<QWidget *> parts) {
        auto *row = new QHBoxLayout;
        row->setSpacing(4);
        for (QWidget *part : parts)
            row->addWidget(part);
        row->addStretch(1);
        column->addLayout(row);
    };
    m_start = timeBox(QStringLiteral("start_time"), QStringLiteral("00:00"), QStringLiteral("startTimeInput"));
    m_end = timeBox(QStringLiteral("end_time"), QStringLiteral("23:59"), QStringLiteral("endTimeInput"));
    sentence({part(QStringLiteral("每天从")), m_start, part(QStringLiteral(" 至 ")), m_end});

    // The value check returns no error for any number it is given. It uses the call to write that
    // number into the schedule, so a value seen during validation is in cron before submit()
    // checks the schedule.
    m_every = new NumberStepper({
        .hint = QStringLiteral("3"),
        .initialText = JsonRead::text(cron().value(QStringLiteral("every"))),
        .minimum = 1,
        .valueCheck = [this](qint64 value) -> std::optional<QString> {
            setCronValue(QStringLiteral("every"), value);
            return std::nullopt;
        },
        .onChange = [this](qint64 value) { editEvery(value); },
    });
    m_every->setObjectName(QStringLiteral("everyStepper"));
    m_every->setFixedWidth(kNumberWidth);
    sentence({part(QStringLiteral("最少间隔")), m_every, part(QStringLiteral(" 分钟，发布1篇"))});

    m_max = new TextInput({
        .hint = QStringLiteral("10"),
        .initialText = JsonRead::text(cron().value(QStringLiteral("max"))),
        .onChange = [this](const QString &text) { editMax(text); },
        .padding = QMargins(8, 8, 8, 8),
    });
    m_max->setObjectName(QStringLiteral("maxInput"));
    m_max->setFixedWidth(kNumberWidth);
    sentence({part(QStringLiteral("每天发布")), m_max, part(QStringLiteral(" 篇"))});
    column->addStretch(1);
    return area;
}

// Runs the first load of sites and groups. No filter is pending in m_asked yet, so page 1 is
// requested with the filter in the setup, and a setup opened for editing shows its own group and
// search text again.
QCoro::Task<> PublishTaskDialog::openingLoad()
{
    // The dialog can be closed and deleted while the coroutine waits. The QPointer lives in the
    // coroutine's frame and turns null in that case, so it has to be tested before any member is
    // touched again.
    QPointer self(this);
    showStatusToastFor(this);
    // Both lookups run at once; the overlay goes when both have ended.
    loadGroups();
    const BackendReply reply = co_await m_grid->reset();
    if (!self)
        co_return;
    if (!reply.ok())
        showErrorToast(reply.msg());
    openingStepDone();
}

QCoro::Task<> PublishTaskDialog::loadGroups()
{
    QPointer self(this);
    const BackendReply reply = co_await searchSiteGroups();
    if (!self)
        co_return;
    if (reply.ok()) {
        // Appends behind the fixed first entry. The larger array is what makes redrawGroups()
        // build its rows anew, since that method compares only the sizes.
        for (const QJsonValue &group : reply.records(QStringLiteral("group_list")))
            m_groups.append(group);
    } else {
        showErrorToast(reply.msg());
    }
    // Counted after a failure too. If only successes counted, one failed lookup would keep the
    // counter at 1 and leave the busy overlay over the dialog.
    openingStepDone();
}

void PublishTaskDialog::openingStepDone()
{
    if (++m_openingSteps < 2)
        return;
    // The overlay may by now show something other than the busy state, such as the error of a
    // failed lookup. Only the busy state is dismissed, so that a message stays readable.
    if (overlayContent() == OverlayContent::Busy)
        dismissStatusToast();
    redraw();
}

QCoro::Task<BackendReply> PublishTaskDialog::fetchSites(int page)
{
    // Page 1 of a search or a group tap carries the filter asked for; every other page the one
    // of the rows shown, so that no page mixes two filters.
    m_sentAsked = page < 2 && m_asked.has_value();
    // Example: group 5 is shown and group 8 is tapped. Page 1 goes out with gid 8 from m_asked,
    // while a request for page 3 would still take gid 5 from the setup until page 1 of group 8 has
    // been answered.
    m_sent = m_sentAsked ? *m_asked : shownFilter();
    // Stamps the request with the list's current generation. onSitesSettled() compares this stamp
    // to tell whether the first page it hears about belongs to the list as it stands now.
    m_sentGeneration = m_grid->generation();
    return searchWebsites(kSitesPerPage, {
                                             .page = page,
                                             .status = {1},
                                             .gid = m_sent.gid,
                                             .keyword = m_sent.keyword,
                                             .order_by = QStringLiteral("web.up_time desc"),
                                         });
}

// Turns a requested filter into the shown one. After a success the sent filter moves into web;
// after a failure the request is dropped and web keeps the old filter, so the group highlight
// stays where it was.
void PublishTaskDialog::onSitesSettled(int page, bool ok)
{
    // Only the answer of the list's current page 1 settles what was asked for; one of an older
    // generation leaves a newer request waiting.
    if (page < 2 && m_sentGeneration == m_grid->generation()) {
        if (m_sentAsked)
            m_asked.reset();
        if (ok) {
            // Starts from the existing web object and replaces only gid and keyword, so the site
            // selection stored beside them survives a change of group or search.
            QJsonObject chosen = web();
            chosen.insert(QStringLiteral("gid"), m_sent.gid);
            chosen.insert(QStringLiteral("keyword"), m_sent.keyword);
            m_setup.insert(kWeb, chosen);
            // A group tap empties the search box along with the filter.
            if (m_sentAsked && m_search->text() != m_sent.keyword)
                m_search->input()->setText(m_sent.keyword);
        }
    }
    redrawGroups();
    redrawSites();
}

// Reads the filter from the setup, not from the search box or m_asked, so text still being typed
// and requests not yet answered have no effect. Missing entries give gid 0 and an empty keyword,
// which means no restriction.
PublishTaskDialog::SiteFilter PublishTaskDialog::shownFilter() const
{
    const QJsonObject chosen = web();
    return SiteFilter{.gid = JsonRead::integer(chosen.value(QStringLiteral("gid")), 0),
                      .keyword = JsonRead::text(chosen.value(QStringLiteral("keyword")))};
}

QCoro::Task<> PublishTaskDialog::reload(SiteFilter filter)
{
    QPointer self(this);
    // Has to be set before reset(), because the fetch of page 1 picks its filter up from here. A
    // second call before the answer simply replaces the first, so the latest request wins.
    m_asked = std::move(filter);
    showStatusToastFor(this);
    const BackendReply reply = co_await m_grid->reset();
    if (!self)
        co_return;
    if (!reply.ok())
        showErrorToast(reply.msg());
    else if (overlayContent() == OverlayContent::Busy)
        dismissStatusToast();
    redraw();
}

// Drops the keyword, so a tap shows the whole group and not the last search within it. The search
// box keeps its text until the new page has arrived.
void PublishTaskDialog::chooseGroup(qint64 id)
{
    reload(SiteFilter{.gid = id, .keyword = QString()});
}

// Searches within the group whose rows are shown. Empty text is refused with a hint, so a search
// cannot clear the keyword; tapping a group does that.
void PublishTaskDialog::search()
{
    const QString text = m_search->text();
    if (text.isEmpty()) {
        showInfoToast(QStringLiteral("请输入网站域名或标题"));
        return;
    }
    reload(SiteFilter{.gid = shownFilter().gid, .keyword = text});
}

void PublishTaskDialog::toggleSite(qint64 id)
{
    SelectionState selection = selectionOf(web());
    // The new state is the opposite of what the selection reports for this id, not of what a
    // checkbox displays. A tap on the row and a tap on its box therefore do the same thing.
    selection.setTicked(id, !selection.showsTicked(id));
    QJsonObject chosen = web();
    const QJsonObject keys = selection.toJson();
    // The selection's keys are merged into web one by one. Inserting its JSON as the whole web
    // object would lose entries the selection does not write itself.
    for (auto it = keys.begin(); it != keys.end(); ++it)
        chosen.insert(it.key(), it.value());
    m_setup.insert(kWeb, chosen);
    redrawSites();
}

// Sets or clears the selection of all sites. Only ticking in a dialog that requires a schedule
// asks first, because the choice then also covers matching sites created later; clearing is
// applied at once.
QCoro::Task<bool> PublishTaskDialog::changeAll(bool on)
{
    QPointer self(this);
    if (on && m_options.scheduleRequired) {
        ConfirmDialogOptions ask{
            .title = QStringLiteral("发布到当前所有网站"),
            .message = QStringLiteral("后续新创建的网站如果满足当前分组或搜索条件的将自动加入定时写发"),
            .cancelText = QStringLiteral("取消"),
            .confirmText = QStringLiteral("继续"),
            .onConfirm = [](AlertDialog *alert) { alert->finish(true); },
        };
        const QJsonValue confirmed = co_await showConfirmDialog(this, std::move(ask));
        if (!self)
            co_return false;
        if (!confirmed.toBool()) {
            // The setup has not changed at this point, so redrawing from it puts the checkbox back
            // to the state it had before the tap.
            redrawSites();
            co_return false;
        }
    }
    SelectionState selection = selectionOf(web());
    selection.selectAll(on);
    QJsonObject chosen = web();
    const QJsonObject keys = selection.toJson();
    for (auto it = keys.begin(); it != keys.end(); ++it)
        chosen.insert(it.key(), it.value());
    m_setup.insert(kWeb, chosen);
    redrawSites();
    co_return true;
}

// Switching off takes effect at once with a toast, switching on only after confirmation. The flag
// is written only for an explicit true, so a dialog closed in another way leaves it off.
QCoro::Task<> PublishTaskDialog::toggleDeduplication()
{
    QPointer self(this);
    if (m_setup.value(QStringLiteral("only")).toBool()) {
        m_setup.insert(QStringLiteral("only"), false);
        showInfoToast(QStringLiteral("已取消文章去重"));
        redraw();
        co_return;
    }
    ConfirmDialogOptions ask{
        .title = QStringLiteral("开启文章去重"),
        .message = QStringLiteral("开启去重，自动识别检测重复文章。"),
        .onConfirm = [](AlertDialog *alert) { alert->finish(true); },
    };
    const QJsonValue confirmed = co_await showConfirmDialog(this, std::move(ask));
    if (!self)
        co_return;
    if (confirmed.toBool())
        m_setup.insert(QStringLiteral("only"), true);
    redraw();
}

// Handles three options that work alike: each is stored as an object under its key, and an empty
// object means off. The key is taken by value because the coroutine still needs it after the wait,
// when the caller's temporary string is gone.
QCoro::Task<> PublishTaskDialog::toggleOption(QString key)
{
    QPointer self(this);
    if (!m_setup.value(key).toObject().isEmpty()) {
        m_setup.insert(key, QJsonObject());
        if (key == u"trans")
            showInfoToast(QStringLiteral("已取消翻译"));
        else if (key == u"insert_img")
            showInfoToast(QStringLiteral("已取消插入图片"));
        else
            showInfoToast(QStringLiteral("已取消插入代码"));
        redraw();
        co_return;
    }
    std::optional<QJsonObject> chosen;
    if (key == u"trans")
        chosen = co_await DialogLauncher::openTranslationSelectDialog();
    else if (key == u"insert_img")
        chosen = co_await DialogLauncher::openImageInsertDialog();
    else
        chosen = co_await DialogLauncher::openCodeInsertDialog();
    if (!self)
        co_return;
    // A selection dialog that closes without a result gives no value, and the option then stays
    // off as it was.
    if (chosen)
        m_setup.insert(key, *chosen);
    redraw();
}

// Stores each keystroke but checks the schedule only at five characters, the length of a full time
// such as 09:30. At 09:3 the text is already in the setup, yet no toast interrupts the typing.
void PublishTaskDialog::editTime(const QString &key, const QString &text)
{
    setCronValue(key, text);
    if (text.size() == 5 && checkSchedule())
        redraw();
}

void PublishTaskDialog::editEvery(qint64 every)
{
    setCronValue(QStringLiteral("every"), every);
    if (checkSchedule())
        redraw();
}

void PublishTaskDialog::editMax(const QString &text)
{
    // Empty text keeps this default: 1 is stored while the box stays empty, so the user can clear
    // it and type a new number. By contrast, 0 or -3 is raised to 1 further down and the box is
    // rewritten.
    qint64 max = 1;
    if (!text.trimmed().isEmpty()) {
        bool whole = false;
        // The conversion also fails for 2.5 and for numbers beyond 64 bits, so those too bring the
        // kept number back and leave the schedule unchanged.
        max = text.trimmed().toLongLong(&whole);
        // Text that is no whole number is not taken: the box shows the kept number again.
        if (!whole) {
            m_max->setText(JsonRead::text(cron().value(QStringLiteral("max"))));
            return;
        }
    }
    // A daily maximum below 1 counts as 1, and the box says so.
    if (max < 1) {
        max = 1;
        m_max->setText(QStringLiteral("1"));
    }
    setCronValue(QStringLiteral("max"), max);
    if (checkSchedule())
        redraw();
}

// Checks the schedule in the setup, shows the resulting toast and returns whether it passed. The
// checker works on a copy and may return another daily maximum: if 50 is stored and it passes with
// 20, then 20 goes into the setup and the box. Other changes in the returned copy are not taken
// over.
bool PublishTaskDialog::checkSchedule()
{
    const ScheduleCheck check = checkPublishSchedule(cron());
    showCheckToast(check);
    const qint64 before = JsonRead::integer(cron().value(QStringLiteral("max")), 0);
    const qint64 after = JsonRead::integer(check.cron.value(QStringLiteral("max")), 0);
    if (check.passed && after != before) {
        setCronValue(QStringLiteral("max"), after);
        m_max->setText(QString::number(after));
    }
    return check.passed;
}

// Runs the checks in order and stops at the first that fails, so the user gets one message at a
// time. Nothing is published here: the name dialog's confirm button hands over to confirmTask().
QCoro::Task<> PublishTaskDialog::submit()
{
    QPointer self(this);
    if (selectionOf(web()).isEmpty()) {
        showInfoToast(QStringLiteral("请选择网站"));
        co_return;
    }
    // The interval stepper's own check (a text that is no number) stops the submit too.
    if (!FormValidator{m_every}.validate())
        co_return;
    const bool open = cron().value(QStringLiteral("open")).toBool();
    // A schedule that is switched off is not checked, so unfinished times do not block an
    // immediate publication. Where a schedule is required, the next test stops the submit instead.
    if (open && !checkSchedule())
        co_return;
    if (m_options.scheduleRequired && !open) {
        showInfoToast(QStringLiteral("请开启并设置定时发布"));
        co_return;
    }
    // The generated title is written into the setup, not just shown. Cancelling the name dialog
    // and submitting again therefore offers the same title, and confirming without typing still
    // has one.
    if (JsonRead::text(m_setup.value(QStringLiteral("title"))).isEmpty())
        m_setup.insert(QStringLiteral("title"), PublishSetup::randomTitle());

    auto *name = new TextInput({
        .hint = QStringLiteral("请输入任务名称"),
        .initialText = JsonRead::text(m_setup.value(QStringLiteral("title"))),
        .onChange = [this](const QString &text) { m_setup.insert(QStringLiteral("title"), text); },
    });
    name->setObjectName(QStringLiteral("taskNameInput"));
    auto *row = DialogParts::fieldRow(QStringLiteral("任务名"), name, 60);
    row->setMinimumWidth(360);
    ConfirmDialogOptions confirmation{
        .title = QStringLiteral("确认发布任务"),
        .content = row,
        .onConfirm = [this](AlertDialog *alert) { confirmTask(alert); },
    };
    co_await showConfirmDialog(this, std::move(confirmation));
}

// Asks for the AI notice and then completes the task. The name dialog can disappear during that
// wait as well, hence the guarded pointer and the test of both objects afterwards.
QCoro::Task<> PublishTaskDialog::confirmTask(QPointer<AlertDialog> alert)
{
    QPointer self(this);
    const bool goOn = co_await confirmAiContentNotice(this);
    if (!self || !alert)
        co_return;
    if (!goOn) {
        // Declining the notice closes only the name dialog. The publishing dialog stays open with
        // all its choices.
        alert->finish();
        co_return;
    }
    // Tested again because the user may have emptied the name after submit() filled it in.
    // Returning without finish() keeps the name dialog open for another try.
    if (JsonRead::text(m_setup.value(QStringLiteral("title"))).isEmpty()) {
        showErrorToast(QStringLiteral("请输入任务名"));
        co_return;
    }
    // The final adjustments go into a copy, so m_setup still holds the filter that matches the
    // rows on screen.
    QJsonObject setup = m_setup;
    // Without check_all the list's group and search define nothing: they do not go back.
    if (!selectionOf(web()).check_all) {
        QJsonObject chosen = web();
        chosen.insert(QStringLiteral("gid"), 0);
        chosen.insert(QStringLiteral("keyword"), QString());
        setup.insert(kWeb, chosen);
    }
    // This gid sits at the top level of the setup and is separate from the gid inside web, which
    // is the site group used as a filter.
    setup.insert(QStringLiteral("gid"), PublishSetup::newGroupId());
    // Without a settings store the saving is skipped, but the dialog still closes with the
    // finished setup.
    if (SettingsStore *store = globals().settings) {
        store->setString(PublishSetup::cronSettingsKey, JsonText::compact(cron()));
        store->setString(PublishSetup::setupSettingsKey, JsonText::compact(setup));
    }
    alert->finish(true);
    finish(setup);
}

QWidget *PublishTaskDialog::makeSiteRow()
{
    // A tap or a tick goes to the website the row shows at that moment.
    auto *row = new TapArea;
    row->setObjectName(QStringLiteral("publishSiteRow"));
    row->setAttribute(Qt::WA_StyledBackground);
    QPointer<QWidget> shown(row);
    // A card is recycled for other websites while scrolling, so an id captured when the row was
    // made would soon point at the wrong site. Asking the grid at the time of the tap gives the
    // present one, or 0 if the card no longer exists.
    const auto idNow = [this, shown] { return shown ? m_grid->cardGrid()->keyOf(shown) : qint64(0); };
    row->setTapAction([this, idNow] { toggleSite(idNow()); });
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    TextLabel *title = UiHelpers::boldText(QString());
    title->setObjectName(QStringLiteral("siteTitle"));
    texts->addWidget(title);
    TextLabel *domain = UiHelpers::plainText(QString(), {}, 1);
    domain->setObjectName(QStringLiteral("siteDomain"));
    texts->addWidget(domain);
    layout->addLayout(texts, 1);
    auto *check =
        new LabelledCheckbox({.onChange = [this, idNow](bool) { toggleSite(idNow()); }, .followsEveryUpdate = true});
    check->setObjectName(QStringLiteral("siteCheck"));
    layout->addWidget(check, 0, Qt::AlignVCenter);
    return row;
}

// Fills a card for the row at the given position. The children are looked up by the object names
// set in makeSiteRow() and used without a null check, so a name has to be changed in both places.
void PublishTaskDialog::bindSiteRow(QWidget *row, int at)
{
    const ListRows *rows = m_grid->store();
    const QJsonObject &site = rows->at(at);
    const qint64 id = rows->keyAt(at);
    row->findChild<TextLabel *>(QStringLiteral("siteTitle"))->setText(JsonRead::text(site.value(QStringLiteral("title"))));
    const QStringList domains = JsonRead::textList(site.value(QStringLiteral("domain")));
    row->findChild<TextLabel *>(QStringLiteral("siteDomain"))
        ->setText((domains.isEmpty() ? QString() : domains.first()) + QStringLiteral("  剩余文章：") +
                  JsonRead::text(site.value(QStringLiteral("article_remain"))));
    // The tick is set on each binding because a reused card still carries the state of the website
    // it showed before.
    showTicked(row, selectionOf(web()).showsTicked(id));
}

void PublishTaskDialog::showTicked(QWidget *row, bool ticked)
{
    row->findChild<LabelledCheckbox *>(QStringLiteral("siteCheck"))->setValue(ticked);
    markSelected(row, ticked);
}

QJsonObject PublishTaskDialog::web() const
{
    return m_setup.value(kWeb).toObject();
}

QJsonObject PublishTaskDialog::cron() const
{
    return m_setup.value(kCron).toObject();
}

void PublishTaskDialog::setCronValue(const QString &key, const QJsonValue &value)
{
    QJsonObject schedule = cron();
    schedule.insert(key, value);
    m_setup.insert(kCron, schedule);
}

// Brings the controls in line with m_setup and can be called at any time after construction. The
// interval and daily maximum fields are not refreshed here; the maximum is rewritten by editMax()
// and checkSchedule() when they change it.
void PublishTaskDialog::redraw()
{
    redrawGroups();
    redrawSites();
    markSelected(m_oneSite, !m_setup.value(QStringLiteral("one2more")).toBool());
    markSelected(m_allSites, m_setup.value(QStringLiteral("one2more")).toBool());
    markSelected(m_only, m_setup.value(QStringLiteral("only")).toBool());
    // The option buttons count as selected when their object is not empty, the same test
    // toggleOption() uses to choose between switching off and opening a dialog.
    markSelected(m_trans, !m_setup.value(QStringLiteral("trans")).toObject().isEmpty());
    markSelected(m_image, !m_setup.value(QStringLiteral("insert_img")).toObject().isEmpty());
    markSelected(m_code, !m_setup.value(QStringLiteral("insert_code")).toObject().isEmpty());
    const QJsonObject schedule = cron();
    const bool open = schedule.value(QStringLiteral("open")).toBool();
    m_open->setValue(open);
    for (TextLabel *label : std::as_const(m_scheduleLabels))
        label->setColor(open ? Style::text87 : Style::grey);
    m_start->setInitialText(JsonRead::text(schedule.value(QStringLiteral("start_time"))));
    m_end->setInitialText(JsonRead::text(schedule.value(QStringLiteral("end_time"))));
}

void PublishTaskDialog::redrawGroups()
{
    // The rows are made again only when the groups have changed (their load); a tap only moves
    // the highlight, so a row is never deleted under its own tap.
    if (m_groupRows.size() != m_groups.size()) {
        // deleteLater() postpones the deletion to the event loop. The list is cleared right after
        // it, so the highlight loop below no longer reaches the old rows.
        for (QWidget *row : std::as_const(m_groupRows))
            row->deleteLater();
        m_groupRows.clear();
        for (qsizetype i = 0; i < m_groups.size(); ++i) {
            const QJsonObject group = m_groups.at(i).toObject();
            const qint64 id = JsonRead::integer(group.value(QStringLiteral("id")), 0);
            TextLabel *name =
                UiHelpers::plainText(JsonRead::text(group.value(QStringLiteral("name"))), {}, 1, Style::text87);
            auto *row = new TapArea([this, id] { chooseGroup(id); });
            row->setObjectName(QStringLiteral("publishGroupRow"));
            row->setAttribute(Qt::WA_StyledBackground);
            row->setProperty("groupId", id);
            auto *layout = new QHBoxLayout(row);
            layout->setContentsMargins(12, 8, 8, 8);
            layout->addWidget(name);
            // Position i keeps the order of m_groups, with the fixed entry on top and the closing
            // stretch pushed down behind the rows.
            m_groupColumn->insertWidget(int(i), row);
            m_groupRows.append(row);
        }
    }
    // The highlight follows the filter in the setup, so a tapped group lights up only after its
    // first page has arrived, not at the tap itself.
    const qint64 current = JsonRead::integer(web().value(QStringLiteral("gid")), 0);
    for (QWidget *row : std::as_const(m_groupRows))
        markSelected(row, row->property("groupId").toLongLong() == current);
}

void PublishTaskDialog::redrawSites()
{
    const QJsonObject chosen = web();
    const SelectionState selection = selectionOf(chosen);
    // Uses the index order set up in the constructor: 0 is the empty view, 1 the search box with
    // the list.
    m_siteArea->setCurrentIndex((m_grid->rowCount() == 0) ? 0 : 1);
    m_all->setValue(selection.showsAllTicked());
    // Only the rows that have a card show their tick; the others show it when bound.
    const RecycledCardGrid *cards = m_grid->cardGrid();
    for (QWidget *row : cards->cards())
        showTicked(row, selection.showsTicked(cards->keyOf(row)));
    // The count is given the list's total and not the number of rows loaded so far, because only
    // part of the matching websites may have been fetched.
    m_count->setText(QStringLiteral("共选中") + QString::number(PublishSetup::chosenCount(chosen, m_grid->total())) +
                     QStringLiteral("个网站"));
}

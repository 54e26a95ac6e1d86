/*
 * Shows the keyword libraries as cards built from the maps in m_groups. The settings handlers read
 * a row by id, wait for a dialog, then read the row again, because polls and other saves may have
 * replaced it meanwhile. The schedule switch is shown before the back-end agrees: saveSwitch keeps
 * the last confirmed keys in m_switching, and other saves send those instead of the shown ones. A
 * switch reply also raises m_pollGeneration, so polls sent earlier are dropped. Saves end in
 * redraw, which rebuilds the cards, while a poll normally changes only the texts of existing ones.
 */
#include "writing/ui/keyword_groups_page.h"

#include "base/json_read.h"
#include "common/dialogs/alert_dialog.h"
#include "common/style/bordered_box.h"
#include "common/lists/card_list_body.h"
#include "common/dialogs/common_actions.h"
#include "common/dialogs/dialog_launcher.h"
#include "common/dialogs/dialog_parts.h"
#include "common/lists/empty_state_view.h"
#include "common/forms/header_search.h"
#include "common/pictures/icons.h"
#include "common/navigation/navigation.h"
#include "common/overlay/overlay.h"
#include "common/style/style.h"
#include "common/style/tap_area.h"
#include "common/overlay/task_spinner.h"
#include "common/style/text_label.h"
#include "common/lists/tile_grid.h"
#include "common/style/ui_helpers.h"
#include "frame/page_frame.h"
#include "writing/keyword_requests.h"
#include "writing/ui/ai_content_notice.h"
#include "writing/ui/keyword_group_dialog.h"
#include "writing/ui/writing_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kCardMaxWidth = 800;
constexpr int kCardHeight = 90;
const QColor kOnGreen{0x2E, 0x9D, 0x4F};
const QString kMethod = QStringLiteral("article.keyword.group.save");
const QString kAutoWrite = QStringLiteral("auto_write");
const QString kClearCache = QStringLiteral("clear_cache");

// A library without the key counts as switched off.
bool isOn(const QJsonObject &group)
{
    return JsonRead::boolean(group.value(kAutoWrite), false);
}

QString textOf(const QJsonObject &group, const QString &key)
{
    return JsonRead::text(group.value(key));
}

// The switch's keys as the library holds them (an absent key stays absent).
QJsonObject switchKeys(const QJsonObject &group)
{
    QJsonObject keys;
    for (const QString &key : {kAutoWrite, kClearCache}) {
        // Absence is recorded by leaving the key out, which lets withSwitchKeys remove it again
        // when the old state is restored.
        if (group.contains(key))
            keys.insert(key, group.value(key));
    }
    return keys;
}

// Puts a switch state taken by switchKeys into another copy of the library. Both keys are made to
// match exactly: with {auto_write: false} as keys, a group holding auto_write true and clear_cache
// true ends with auto_write false and no clear_cache at all.
QJsonObject withSwitchKeys(QJsonObject group, const QJsonObject &keys)
{
    for (const QString &key : {kAutoWrite, kClearCache}) {
        if (keys.contains(key))
            group.insert(key, keys.value(key));
        else
            group.remove(key);
    }
    return group;
}

// The library with the "written" text its card shows while its schedule runs: today's count
// against the schedule's daily most.
QJsonObject withWrittenText(QJsonObject group)
{
    // The setup is kept as JSON text inside the library, the form in which publishingSettings
    // stores it, so it has to be parsed before the schedule can be read.
    const QJsonObject setup = JsonText::object(group.value(QStringLiteral("publish")));
    if (!isOn(group) || setup.isEmpty())
        return group;
    // With day_written 3 and a cron max of 20 the text becomes "今日已完成3/20个关键词". A missing count or
    // limit is shown as 0.
    const qint64 max = JsonRead::integer(
        JsonRead::object(setup.value(QStringLiteral("cron"))).value(QStringLiteral("max")), 0);
    const QString written =
        QStringLiteral("今日已完成") +
        QString::number(JsonRead::integer(group.value(QStringLiteral("day_written")), 0)) + u'/' +
        QString::number(max) + QStringLiteral("个关键词");
    group.insert(QStringLiteral("written"), written);
    return group;
}

} // namespace

KeywordGroupsPage::KeywordGroupsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("keywordGroupsPage"));
    m_search = new HeaderSearch({
        .hint = QStringLiteral("搜索关键词..."),
        .width = 270,
        .onChange = [this](const QString &text) { m_keyword = text; },
        .onSearch = [this] { searchKeywords(); },
    });
    auto *gap = headerGap(50);
    auto *add = headerAddButton(QStringLiteral("创建"), QStringLiteral("创建分组"), QStringLiteral("addGroupButton"));
    connect(add, &QPushButton::clicked, this, &KeywordGroupsPage::addGroup);

    m_body = new CardListBody(new EmptyStateView(QStringLiteral("暂无关键词分组，点击右上角创建分组。")),
                              {.maxTileWidth = kCardMaxWidth, .tileHeight = kCardHeight, .spacing = 12},
                              {.body = QStringLiteral("keywordGroupsBody"),
                               .empty = QStringLiteral("keywordGroupsEmpty"),
                               .list = QStringLiteral("keywordGroupList"),
                               .cards = QStringLiteral("keywordGroupCards"),
                               .grid = QStringLiteral("keywordGroupGrid")});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(m_body, PageFrameOptions{
                                              .title = QStringLiteral("关键词库"),
                                              .actions = {m_search, gap, add},
                                              .hideBackButton = true,
                                              .bodyPadding = QMargins(15, 10, 15, 15),
                                          }));
    // The timer is set up here but started by load, so no tick can come before the first list has
    // been answered.
    m_poll.setInterval(pollIntervalMs);
    connect(&m_poll, &QTimer::timeout, this, &KeywordGroupsPage::pollTasks);
    // Draws the page with no libraries yet, so the body is set up while the first request runs.
    // The call to load returns at its first wait and carries on from the event loop.
    redraw();
    load();
}

KeywordGroupsPage::~KeywordGroupsPage()
{
    m_poll.stop();
}

TileGrid *KeywordGroupsPage::grid() const
{
    return m_body->grid();
}

// Finds the card by the "groupId" property that makeCard puts on it. A redraw replaces the cards,
// so a pointer from here should not be kept across one.
QWidget *KeywordGroupsPage::cardOf(qint64 id) const
{
    for (QWidget *tile : m_body->grid()->tiles()) {
        if (tile && tile->property("groupId").toLongLong() == id)
            return tile;
    }
    return nullptr;
}

QCoro::Task<> KeywordGroupsPage::load()
{
    QPointer self(this);
    QCoro::Task<BackendReply> search = searchKeywordGroups();
    const QString listKey = QStringLiteral("group_list");
    const std::optional<QJsonArray> groups = co_await CardListBody::loadRecords(this, std::move(search), listKey);
    if (!self)
        co_return;
    // Without a result the libraries stay as they were; the redraw below still runs.
    if (groups) {
        QJsonArray kept;
        for (const QJsonValue &group : *groups) {
            QJsonObject record = group.toObject();
            record.remove(QStringLiteral("access_token"));
            kept.append(record);
        }
        m_groups.set(kept);
    }
    // The poll runs whatever the first load brought.
    m_poll.start();
    redraw();
}

QCoro::Task<> KeywordGroupsPage::pollTasks()
{
    QPointer self(this);
    if (m_pollBusy)
        co_return;
    m_pollBusy = true;
    // Taken before the wait, to be compared after it. If the poll leaves at generation 4 and a
    // switch reply raises it to 5, the answer is dropped.
    const int generation = m_pollGeneration;
    const BackendReply reply = co_await fetchKeywordGroupTasks();
    if (!self)
        co_return;
    // A switch answered since this poll went out: its tasks may be from before the switch.
    if (generation != m_pollGeneration)
        co_return;
    // Cleared only after the generation check. When the generation has moved on, saveSwitch has
    // already cleared the flag and a newer poll may have set it again; clearing it here for the
    // old poll would let two requests run together.
    m_pollBusy = false;
    if (!reply.ok())
        co_return;
    // A map by decimal id; an empty list stands for no entries.
    const QJsonObject tasks = reply.object(QStringLiteral("task_list"));
    // A copy of the list, so the replacements made in the loop do not disturb the iteration.
    const QJsonArray groups = m_groups.all();
    QList<qint64> changed;
    for (const QJsonValue &value : groups) {
        const QJsonObject before = value.toObject();
        const qint64 id = RecordList::idOf(before);
        const QString key = QString::number(id);
        // A library the answer does not mention keeps its message and count.
        if (!tasks.contains(key))
            continue;
        const QJsonObject task = JsonRead::object(tasks.value(key));
        QJsonObject group = before;
        group.insert(QStringLiteral("msg"), JsonRead::text(task.value(QStringLiteral("msg"))));
        group.insert(QStringLiteral("day_written"), JsonRead::integer(task.value(QStringLiteral("day_written")), 0));
        // Has to follow the two inserts, since the text is made from the new day_written. When the
        // count goes from 4 to 5 of 20, the text changes with it.
        group = withWrittenText(group);
        // Comparing whole maps keeps libraries without news out of the changed list, so their
        // cards are not touched.
        if (group == before)
            continue;
        m_groups.replace(id, group);
        changed.append(id);
    }
    // The cards stay: a press or a tool tip on one survives the poll.
    for (const qint64 id : std::as_const(changed)) {
        // False means that this library has no live card texts. The redraw then rebuilds every
        // card from m_groups, which already holds all changes of this poll, so the remaining ids
        // need no update of their own.
        if (!updateCardTexts(m_groups.row(id))) {
            redraw();
            break;
        }
    }
}

void KeywordGroupsPage::searchKeywords()
{
    openRoute(QStringLiteral("/article/keyword/list"), QJsonObject{{QStringLiteral("keyword"), m_keyword}});
}

// Opens the library's keywords and waits for that route to close. Only a result of exactly true
// counts as "emptied"; any other result leaves the library alone.
QCoro::Task<> KeywordGroupsPage::openGroup(qint64 id)
{
    QPointer self(this);
    const QJsonObject group = m_groups.row(id);
    if (group.isEmpty())
        co_return;
    const QString route = QStringLiteral("/article/keyword/list");
    QJsonObject arguments;
    arguments.insert(QStringLiteral("group"), group);
    const QJsonValue emptied = co_await openRoute(route, arguments);
    if (!self || emptied != QJsonValue(true))
        co_return;
    // Read again, because the schedule may have been stopped or the library removed while the
    // keywords were open.
    QJsonObject current = m_groups.row(id);
    if (current.isEmpty() || !isOn(current))
        co_return;
    // Nothing left to write from: the back-end stops by itself, the card follows without a request.
    current.insert(kAutoWrite, false);
    current.insert(QStringLiteral("msg"), QString());
    m_groups.replace(id, current);
    showInfoToast(textOf(current, QStringLiteral("name")) + QStringLiteral(" 关键词库已清空，自动停止定时写发。"));
    redraw();
}

QCoro::Task<> KeywordGroupsPage::addGroup()
{
    QPointer self(this);
    const QJsonValue result = co_await showDialog(new KeywordGroupDialog);
    if (!self || !result.isObject())
        co_return;
    const QJsonObject saved = result.toObject();
    // Only a saved record with a real id is added; a deletion marker is not a library.
    if (RecordList::idOf(saved) <= 0 || saved.contains(QStringLiteral("is_del")))
        co_return;
    m_groups.append(saved);
    redraw();
}

// Opens the rename dialog, which can also delete the library. The dialog works on the confirmed
// state, not the shown one, so a rename sent while the switch is being saved does not carry an
// unconfirmed switch to the back-end.
QCoro::Task<> KeywordGroupsPage::editGroup(qint64 id)
{
    QPointer self(this);
    const QJsonObject group = m_groups.row(id);
    if (group.isEmpty())
        co_return;
    // The rename sends the library as it stands when it goes out: a switch's save that runs
    // while the dialog opens may have been answered by then.
    const QPointer<KeywordGroupsPage> page(this);
    // The callback holds a guarded pointer because the dialog may call it after the page is gone;
    // it then answers with an empty object, which the dialog ignores.
    auto *dialog = new KeywordGroupDialog(confirmedGroup(id), [page, id] {
        return page ? page->confirmedGroup(id) : QJsonObject();
    });
    const QJsonValue result = co_await showDialog(dialog);
    if (!self || !result.isObject())
        co_return;
    const QJsonObject saved = result.toObject();
    // A rename replaces the whole map with the saved one, except for the switch keys while a
    // switch save is still waiting for its reply.
    if (saved.contains(QStringLiteral("is_del")))
        m_groups.remove(id);
    else
        m_groups.replace(id, keepingPendingSwitch(id, saved));
    redraw();
}

// Sends the whole library with its method key. The key is written to the row first, and the map to
// send is chosen afterwards, so both the shown and the confirmed version contain it.
QCoro::Task<BackendReply> KeywordGroupsPage::send(qint64 id, bool switchSave)
{
    QJsonObject group = m_groups.row(id);
    group.insert(QStringLiteral("method"), kMethod);
    m_groups.replace(id, group);
    // A rename or settings save must not switch the back-end before the switch is confirmed.
    if (!switchSave)
        group = confirmedGroup(id);
    // The row is read before this wait; changes made to it while the request runs are not part of
    // this save.
    auto reply = co_await saveKeywordGroup(group);
    co_return reply;
}

// Gives the row as it is when no switch save runs. Otherwise the keys kept in m_switching replace
// the shown ones: a card already showing auto_write true still yields false here if false was the
// last confirmed value.
QJsonObject KeywordGroupsPage::confirmedGroup(qint64 id) const
{
    const QJsonObject group = m_groups.row(id);
    const auto switching = m_switching.constFind(id);
    if (group.isEmpty() || switching == m_switching.cend())
        return group;
    return withSwitchKeys(group, *switching);
}

// The reverse of confirmedGroup, for replies. A rename sent during a switch-on carries the old
// auto_write false and may bring it back; taking the switch keys from the current row keeps the
// card at true until the switch's own reply decides.
QJsonObject KeywordGroupsPage::keepingPendingSwitch(qint64 id, const QJsonObject &saved) const
{
    if (!m_switching.contains(id))
        return saved;
    return withSwitchKeys(saved, switchKeys(m_groups.row(id)));
}

QJsonObject KeywordGroupsPage::savedGroup(const BackendReply &reply, qint64 id) const
{
    QJsonObject saved = reply.object(QStringLiteral("group"));
    // A reply without this library's record falls back to the row, which already holds what was
    // sent because callers store their change before they send.
    if (RecordList::idOf(saved) != id)
        saved = m_groups.row(id);
    saved.remove(QStringLiteral("access_token"));
    return saved;
}

// Lets the user choose the writing settings, stores them in the row, then saves the whole library.
// The row is changed before the request because send reads it from m_groups rather than taking a
// map.
QCoro::Task<> KeywordGroupsPage::writingSettings(qint64 id)
{
    QPointer self(this);
    const QJsonObject group = m_groups.row(id);
    if (group.isEmpty())
        co_return;
    DialogLauncher::RewriteSettingsOptions options;
    options.apiId = JsonRead::integer(group.value(QStringLiteral("api_id")), 0);
    options.script = textOf(group, QStringLiteral("script"));
    options.cateKeys = JsonRead::array(group.value(QStringLiteral("cate_keys")));
    const QString title = QStringLiteral("写作设置");
    const std::optional<QJsonObject> settings = co_await DialogLauncher::openRewriteSettingsDialog(title, options);
    if (!self || !settings)
        co_return;
    // The dialog may have been open through several polls. Starting from the current row keeps
    // their messages and counts, which the map read at the top would overwrite.
    QJsonObject changed = m_groups.row(id);
    if (changed.isEmpty())
        co_return;
    changed.insert(QStringLiteral("api_id"), JsonRead::integer(settings->value(QStringLiteral("api_id")), 0));
    changed.insert(QStringLiteral("cate_keys"), JsonRead::array(settings->value(QStringLiteral("cate_keys"))));
    changed.insert(QStringLiteral("script"), JsonRead::text(settings->value(QStringLiteral("script"))));
    m_groups.replace(id, changed);
    showStatusToastFor(this, QStringLiteral("正在保存设置"));
    const BackendReply reply = co_await send(id);
    if (!self)
        co_return;
    if (!reply.ok()) {
        // The card keeps the new settings.
        showErrorToast(reply.msg());
        redraw();
        co_return;
    }
    const QJsonObject saved = savedGroup(reply, id);
    // Only the three settings are taken from the reply. The message, the count and the switch may
    // have changed on the page while the save ran, and copying the whole record would put older
    // values over them.
    QJsonObject kept = m_groups.row(id);
    const QStringList keys{QStringLiteral("api_id"), QStringLiteral("cate_keys"), QStringLiteral("script")};
    for (const QString &key : keys) {
        if (saved.contains(key))
            kept.insert(key, saved.value(key));
    }
    m_groups.replace(id, kept);
    showSuccessToast(QStringLiteral("写作设置成功"));
    redraw();
}

// Saves the publishing setup, in which the schedule is mandatory. It needs an instruction script
// first, so the writing settings come before this step, and toggleSchedule in turn needs both.
QCoro::Task<> KeywordGroupsPage::publishingSettings(qint64 id)
{
    QPointer self(this);
    const QJsonObject group = m_groups.row(id);
    if (group.isEmpty())
        co_return;
    if (textOf(group, QStringLiteral("script")).isEmpty()) {
        showInfoToast(QStringLiteral("请先配置写作设置"));
        co_return;
    }
    DialogLauncher::PublishTaskOptions options;
    options.values = JsonText::object(group.value(QStringLiteral("publish")));
    options.scheduleRequired = true;
    const std::optional<QJsonObject> setup = co_await DialogLauncher::openPublishTaskDialog(options);
    if (!self || !setup)
        co_return;
    const QJsonObject cron = JsonRead::object(setup->value(QStringLiteral("cron")));
    // A setup with its schedule turned off is refused before anything is stored, so the library
    // keeps its previous one.
    if (!JsonRead::boolean(cron.value(QStringLiteral("open")), false)) {
        showInfoToast(QStringLiteral("请开启定时发布"));
        co_return;
    }
    QJsonObject changed = m_groups.row(id);
    if (changed.isEmpty())
        co_return;
    // The daily limit is kept twice: as day_total on the library and as max inside the setup text.
    // Both are written from the same cron value here so that they agree.
    changed.insert(QStringLiteral("day_total"), JsonRead::integer(cron.value(QStringLiteral("max")), 0));
    changed.insert(QStringLiteral("publish"), JsonText::compact(*setup));
    m_groups.replace(id, changed);
    showStatusToastFor(this, QStringLiteral("正在保存设置"));
    const BackendReply reply = co_await send(id);
    if (!self)
        co_return;
    if (!reply.ok()) {
        // The websites of the setup are gone: it must be made again.
        if (reply.msg().contains(QStringLiteral("重置"))) {
            QJsonObject reset = m_groups.row(id);
            // The emptied text turns the card's publishing link grey and makes toggleSchedule ask
            // for the publishing settings before it goes on.
            reset.insert(QStringLiteral("publish"), QString());
            m_groups.replace(id, reset);
        }
        redraw();
        showErrorToast(reply.msg());
        co_return;
    }
    showSuccessToast(QStringLiteral("发布设置成功"));
    redraw();
}

// Checks that the library can be scheduled, then either switches on through the content notice or
// asks how to stop. While a switch save for this library runs, a tap ends here without a dialog.
QCoro::Task<> KeywordGroupsPage::toggleSchedule(qint64 id)
{
    QPointer self(this);
    const QJsonObject group = m_groups.row(id);
    if (group.isEmpty() || m_switching.contains(id))
        co_return;
    if (textOf(group, QStringLiteral("script")).isEmpty()) {
        showInfoToast(QStringLiteral("请先配置写作设置"));
        co_return;
    }
    if (textOf(group, QStringLiteral("publish")).isEmpty()) {
        showInfoToast(QStringLiteral("请先配置发布设置"));
        co_return;
    }
    if (!isOn(group)) {
        co_await switchOn(id);
        co_return;
    }
    // Both buttons stop the schedule: the cancel button is the stop that also clears the cache,
    // not a way out. Leaving the schedule running is what the close control is for.
    ConfirmDialogOptions options{
        .title = QStringLiteral("停止定时写发"),
        .message = QStringLiteral("清理缓存：将重置今日已写数量。"),
        .cancelText = QStringLiteral("停止并清理缓存"),
        .confirmText = QStringLiteral("仅停止写发"),
        .showClose = true,
        .onConfirm = [this, id](AlertDialog *alert) { switchOff(id, false, QPointer<AlertDialog>(alert)); },
        .onCancel = [this, id](AlertDialog *alert) { switchOff(id, true, QPointer<AlertDialog>(alert)); },
    };
    co_await showConfirmDialog(this, std::move(options));
}

// Saves the stop while the confirmation is still open, then finishes it with the outcome, false
// for a refusal. The alert is held by a guarded pointer, since it may be closed before the reply
// arrives.
QCoro::Task<> KeywordGroupsPage::switchOff(qint64 id, bool clearCache, QPointer<AlertDialog> alert)
{
    QPointer self(this);
    const std::optional<bool> saved = co_await saveSwitch(id, false, clearCache);
    // A tap while the first request runs leaves the confirmation to that request.
    if (!self || !saved)
        co_return;
    if (alert)
        alert->finish(*saved);
}

QCoro::Task<> KeywordGroupsPage::switchOn(qint64 id)
{
    QPointer self(this);
    const bool goOn = co_await confirmAiContentNotice(this);
    if (!self || !goOn)
        co_return;
    // No cache choice is passed when switching on, so saveSwitch leaves clear_cache as the library
    // holds it.
    co_await saveSwitch(id, true, std::nullopt);
}

// The steps depend on their order: the old keys are taken before the row changes, the row holds
// the new state before send reads it, and the id is in m_switching before the wait, so that any
// other save meanwhile sends the old switch.
QCoro::Task<std::optional<bool>> KeywordGroupsPage::saveSwitch(qint64 id, bool on, std::optional<bool> clearCache)
{
    QPointer self(this);
    QJsonObject group = m_groups.row(id);
    // A second tap while the request runs does nothing.
    if (group.isEmpty() || m_switching.contains(id))
        co_return std::nullopt;
    // Taken before the inserts below; it is both what other saves send during the request and what
    // a refusal restores.
    const QJsonObject confirmed = switchKeys(group);
    group.insert(kAutoWrite, on);
    if (clearCache)
        group.insert(kClearCache, *clearCache);
    m_groups.replace(id, group);
    m_switching.insert(id, confirmed);
    // The card shows the new state at once; a refusal turns it back.
    redraw();
    // The true argument makes send use the new switch state from the row instead of the confirmed
    // one.
    const BackendReply reply = co_await send(id, true);
    if (!self)
        co_return std::nullopt;
    // Removed whether or not the save succeeded, since from here on the row holds the settled
    // state. Left in place, it would block every later tap on this switch.
    m_switching.remove(id);
    // Polls on their way may answer from before the switch: they are dropped, and the next
    // tick asks again.
    ++m_pollGeneration;
    m_pollBusy = false;
    if (!reply.ok()) {
        // Back as it was, so the next save does not carry this choice.
        const QJsonObject current = m_groups.row(id);
        // Only the two switch keys go back. Other changes made to the row during the request, such
        // as a new name, are kept.
        if (!current.isEmpty())
            m_groups.replace(id, withSwitchKeys(current, confirmed));
        showErrorToast(reply.msg());
    } else {
        QJsonObject saved = savedGroup(reply, id);
        // Set by the page so that the task strip appears or disappears at once; a later poll
        // brings the back-end's own message.
        saved.insert(QStringLiteral("msg"), on ? QStringLiteral("等待执行任务") : QString());
        // The cache was cleared with this stop; later saves must not reset today's count again.
        if (!on)
            saved.insert(kClearCache, false);
        m_groups.replace(id, saved);
    }
    redraw();
    co_return std::optional<bool>(reply.ok());
}

// Builds one card and registers its changeable texts in m_cardTexts. The actions capture only the
// id and look the row up when tapped, because a poll replaces rows without rebuilding cards. Link
// colours and the timer icon are fixed here, so a change to the settings or the switch needs a
// redraw to show.
QWidget *KeywordGroupsPage::makeCard(const QJsonObject &group)
{
    const qint64 id = RecordList::idOf(group);
    auto *area = new TapArea([this, id] { openGroup(id); });
    area->setObjectName(QStringLiteral("keywordGroupTap"));
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 12, 8);
    column->setSpacing(4);

    CardTexts texts;
    auto *stripRow = new QHBoxLayout;
    stripRow->setContentsMargins(0, 0, 0, 0);
    // The strip shows while the library has a task message; the poll updates it in place.
    texts.strip = new TapArea([this, id] {
        // Reads the message at the time of the tap, so the copied text is the one the latest poll
        // brought.
        DialogParts::copyText(textOf(m_groups.row(id), QStringLiteral("msg")),
                              QStringLiteral("已成功复制到粘贴板"));
    });
    texts.strip->setObjectName(QStringLiteral("groupTaskStrip"));
    // A widget subclass needs this attribute for a style sheet background to be painted.
    texts.strip->setAttribute(Qt::WA_StyledBackground);
    auto *stripLayout = new QHBoxLayout(texts.strip);
    stripLayout->setContentsMargins(8, 2, 10, 2);
    stripLayout->setSpacing(5);
    stripLayout->addWidget(new TaskSpinner(12));
    texts.message = UiHelpers::smallWrapText(QString(), {}, 1, Qt::white);
    texts.message->setObjectName(QStringLiteral("groupTaskMessage"));
    // Lets a press on the label reach the tap area beneath it; the name and the written count
    // below do the same for the card.
    texts.message->setAttribute(Qt::WA_TransparentForMouseEvents);
    stripLayout->addWidget(texts.message);
    stripRow->addWidget(texts.strip);
    // Without a strip the name stands where it stands below one.
    texts.space = new QWidget;
    texts.space->setFixedHeight(20);
    stripRow->addWidget(texts.space);
    stripRow->addStretch(1);
    column->addLayout(stripRow);

    auto *nameRow = new QHBoxLayout;
    nameRow->setContentsMargins(15, 0, 0, 0);
    nameRow->setSpacing(12);
    TextLabel *name = UiHelpers::boldText(textOf(group, QStringLiteral("name")));
    name->setObjectName(QStringLiteral("groupName"));
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    nameRow->addWidget(name, 1);
    texts.written = UiHelpers::smallWrapText(QString(), {}, 1);
    texts.written->setObjectName(QStringLiteral("groupWritten"));
    texts.written->setAttribute(Qt::WA_TransparentForMouseEvents);
    nameRow->addWidget(texts.written, 0, Qt::AlignVCenter);
    column->addLayout(nameRow);
    column->addStretch(1);

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(15, 0, 0, 0);
    bottom->setSpacing(14);
    bottom->addStretch(1);
    const auto link = [&](const QIcon &icon, const QString &text, const QColor &color, const QString &tooltip,
                          const QString &objectName, UiHelpers::Action action) {
        TapArea *tap = UiHelpers::labelledTapRow(UiHelpers::iconPicture(icon, 16), std::move(action),
                                                 UiHelpers::plainText(text, {}, 1, color), QMargins(4, 2, 4, 2),
                                                 tooltip, 4);
        tap->setObjectName(objectName);
        // Keeps the row from squeezing a link below the width its icon and text need.
        tap->setMinimumWidth(tap->sizeHint().width());
        bottom->addWidget(tap);
    };
    // A library with id 1 or lower gets no edit link, so it can be neither renamed nor deleted
    // from its card.
    if (id > 1) {
        link(commonIcon(QStringLiteral("edit"), Style::indigoAccent), QStringLiteral("编辑"), Style::indigoAccent,
             QStringLiteral("修改分组名称"), QStringLiteral("editGroupLink"), [this, id] { editGroup(id); });
    }
    // Grey marks a setting that is still missing, by the same empty-text test that toggleSchedule
    // uses to refuse switching on.
    const QColor writing = textOf(group, QStringLiteral("script")).isEmpty() ? Style::grey : Style::indigoAccent;
    link(writingIcon(QStringLiteral("write"), writing), QStringLiteral("写作设置"), writing,
         QStringLiteral("设置GPT指令"), QStringLiteral("writingSettingsLink"), [this, id] { writingSettings(id); });
    const QColor publishing = textOf(group, QStringLiteral("publish")).isEmpty() ? Style::grey : Style::indigoAccent;
    link(writingIcon(QStringLiteral("publish"), publishing), QStringLiteral("发布设置"), publishing,
         QStringLiteral("自动发布到网站"), QStringLiteral("publishSettingsLink"), [this, id] { publishingSettings(id); });
    const bool on = isOn(group);
    const QColor state = on ? kOnGreen : Style::redAccent;
    link(writingIcon(on ? QStringLiteral("timer_on") : QStringLiteral("timer_off"), state), QStringLiteral("定时写发"),
         state, on ? QStringLiteral("关闭定时写发") : QStringLiteral("开启定时写发"), QStringLiteral("scheduleLink"),
         [this, id] { toggleSchedule(id); });
    column->addLayout(bottom);

    auto *card = new BorderedBox(area, 1);
    card->setObjectName(QStringLiteral("keywordGroupCard"));
    card->setProperty("groupId", id);
    card->setProperty("scheduleOn", on);
    m_cardTexts.insert(id, texts);
    // Has to come after the insert, because it finds the labels through m_cardTexts; until then
    // they are empty.
    updateCardTexts(group);
    return card;
}

// Used both for a new card and by the poll, so the two show a message in the same way. The strip
// and the spacer are shown in turn, exactly one of them at a time, which keeps the name at its
// height.
bool KeywordGroupsPage::updateCardTexts(const QJsonObject &group)
{
    const CardTexts texts = m_cardTexts.value(RecordList::idOf(group));
    // The guarded pointers are null when the id has no entry or its widgets have been destroyed;
    // nothing is changed then.
    if (!texts.strip || !texts.message || !texts.space || !texts.written)
        return false;
    const QString msg = textOf(group, QStringLiteral("msg"));
    texts.message->setText(msg);
    texts.strip->setVisible(!msg.isEmpty());
    texts.space->setVisible(msg.isEmpty());
    const QString written = textOf(group, QStringLiteral("written"));
    texts.written->setText(written);
    texts.written->setVisible(!written.isEmpty());
    return true;
}

// Rebuilds all cards from m_groups. The old card texts are cleared first, so entries of removed
// libraries do not stay behind, and makeCard fills the table again.
void KeywordGroupsPage::redraw()
{
    QList<QWidget *> cards;
    m_cardTexts.clear();
    const QJsonArray groups = m_groups.all();
    for (const QJsonValue &value : groups) {
        const QJsonObject group = withWrittenText(value.toObject());
        // Stores the written text in the row as well, so the next poll compares against a map that
        // already has it and does not report a change for that reason alone.
        if (group != value.toObject())
            m_groups.replace(RecordList::idOf(group), group);
        cards.append(makeCard(group));
    }
    m_body->setCards(cards);
}

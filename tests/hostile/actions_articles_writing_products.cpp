// The action rows of the article library, the image albums, AI writing and publishing, the
// keyword libraries, the model accounts and the product catalogue.

#include "action_table.h"
#include "press_steps.h"

#include "common/dialogs/dialog_layer.h"
#include "common/navigation/navigation.h"
#include "common/overlay/overlay.h"
#include "common/style/text_label.h"
#include "standin_service.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>

using namespace PressSteps;

namespace {

using Fields = QList<std::pair<QString, QString>>;

// A call to the stand-in as the client would send it, for what a row needs before it starts.
QJsonObject ask(StandinService &service, const QString &method, const Fields &fields = {})
{
    // Each pair is appended, never merged by key, so a field given twice is sent twice.
    // addArticleTasks and addKeywords rely on this to send a list as one repeated field.
    FormData form;
    form.append({QStringLiteral("method"), method.toUtf8()});
    for (const auto &[key, value] : fields)
        form.append({key, value.toUtf8()});
    // A reply that is not a JSON object turns into an empty object here, so the callers read its
    // lists as empty and its numbers as 0 instead of failing.
    return QJsonDocument::fromJson(service.answer(form)).object();
}

// The number of records in the first list of a reply.
qsizetype listSize(const QJsonObject &reply)
{
    // QJsonObject walks its keys in sorted order, so "first" means first by key name. A reply with
    // "count": 2 and "group_list": [a, b] skips the number and gives 2.
    for (auto it = reply.constBegin(); it != reply.constEnd(); ++it) {
        if (it.value().isArray())
            return it.value().toArray().size();
    }
    // A reply without a list counts the same as an empty list. The preparations that ask "are
    // there enough already" then go on to add records.
    return 0;
}

// The text a label of the client shows.
QString shownText(const QWidget *widget)
{
    // The client's own label type is tried before QLabel, and a match on either ends the search
    // even when its text is empty.
    if (const auto *text = qobject_cast<const TextLabel *>(widget))
        return text->text();
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    // Other widgets, such as buttons, are read through their Qt property "text". A widget without
    // that property gives an empty string, which can't equal a non-empty text being looked for.
    return widget->property("text").toString();
}

// A small image made in memory, so the rows that upload or drop one need no picture file kept
// beside the tests.
QByteArray smallPng()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    // The buffer writes straight into bytes, which therefore has to be declared before it and
    // outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file suffix from which QImage could tell it.
    image.save(&buffer, "PNG");
    return bytes;
}

// Scrolls the list that holds the widget until it shows, as a person does before a click.
void scrollIntoView(QWidget *widget)
{
    // The walk starts at the parent and ends at the nearest scroll area, so a list nested in a
    // second scroll area moves only within the inner one. Without a scroll area above the widget
    // nothing happens.
    for (QWidget *ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(ancestor)) {
            area->ensureWidgetVisible(widget);
            return;
        }
    }
}

// The check box inside the index-th visible widget of that name.
QCheckBox *boxOf(const QString &objectName, int index)
{
    // Counts visible widgets only. With the first and third of three shown and the second hidden,
    // index 1 gives the third.
    int seen = 0;
    // The search stays below the widget that onTop() gives, so a box of the same name elsewhere in
    // the window is not picked by mistake.
    QWidget *top = onTop();
    if (!top)
        return nullptr;
    for (QWidget *widget : top->findChildren<QWidget *>(objectName)) {
        if (!widget->isVisible())
            continue;
        // The count is compared before it goes up, so the first visible widget answers to index 0.
        if (seen++ != index)
            continue;
        // The name may belong to the check box itself or to a widget wrapped around it; both forms
        // are accepted. For a wrapper the box is its first check box child, or null if it holds
        // none.
        if (auto *box = qobject_cast<QCheckBox *>(widget))
            return box;
        return widget->findChild<QCheckBox *>();
    }
    return nullptr;
}

// True means that a click was sent, not that the box changed: a list may refuse the tick. Whoever
// needs the tick has to look at isChecked() afterwards, as tickFirstFree does.
bool clickBox(QCheckBox *box)
{
    if (!box || !box->isVisible() || !box->isEnabled())
        return false;
    // Scrolling comes before the click, since a box outside the visible part of its list is no
    // place where a person could click.
    scrollIntoView(box);
    // Half the height is used for both coordinates, which puts the click on the square at the left
    // end and not on the middle of a wide box. A box 200 wide and 20 high is clicked at (10, 10).
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->height() / 2, box->height() / 2));
    return true;
}

// Ticks the first of the visible boxes of that name that takes the tick, scrolled into view (a
// list refuses rows busy with a task, with a toast that the person taps away before the next try).
bool tickFirstFree(const QString &objectName)
{
    // All boxes are gathered before the first click. boxOf looks below whatever is on top and
    // counts what is visible, and both can change once a click has brought up a toast.
    QList<QCheckBox *> boxes;
    for (int index = 0;; ++index) {
        QCheckBox *box = boxOf(objectName, index);
        // Null marks the end of the list, as the loop has no other bound.
        if (!box)
            break;
        boxes.append(box);
    }
    for (QCheckBox *box : std::as_const(boxes)) {
        // A box that is already ticked counts as success and is left alone, because a click would
        // take the tick away.
        if (box->isChecked())
            return true;
        clickBox(box);
        // The state is read again after the click, since only the box itself tells whether the
        // list accepted it.
        if (box->isChecked())
            return true;
        // Clears the message that a refusal leaves behind, so the click on the next box is not
        // caught by it.
        dismissOverlay();
    }
    qWarning().noquote() << "press steps: no box of" << objectName << "took the tick";
    return false;
}

// Scrolls the list of that name to its end as a person does: the bar to its end, and the wheel
// turned over a list whose rows all fit.
bool scrollToEnd(const QString &objectName)
{
    // A missing widget and one that is not a scroll area both end up as null here, and share the
    // one warning.
    auto *area = qobject_cast<QScrollArea *>(find(objectName));
    if (!area) {
        qWarning().noquote() << "press steps: no list" << objectName;
        return false;
    }
    // Rows added just before may still have layout requests waiting, and the bar's range is out of
    // date until these are handled. One layout can post a request for the next one around it,
    // hence several rounds before the maximum is read.
    for (int round = 0; round < 4; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QScrollBar *bar = area->verticalScrollBar();
    // A scroll bar reports a change only when its value really changes. Going to the minimum first
    // makes the move to the maximum count even if the bar already stood at its end.
    bar->setValue(bar->minimum());
    bar->setValue(bar->maximum());
    // An angle of -120 is one notch of an ordinary wheel turned downwards. When all rows fit,
    // minimum and maximum are equal and the two calls above change nothing, so this event is the
    // only sign of scrolling the list gets.
    QWheelEvent wheel(QPointF(10, 10), area->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // The event goes to the viewport, where a real wheel turn over the rows would arrive.
    // sendEvent handles it before returning, so the event may live on the stack.
    QCoreApplication::sendEvent(area->viewport(), &wheel);
    return true;
}

// The id of a text model account the stand-in holds configured, as the writing dialogs offer
// it; found by the rows' preparation.
qint64 g_textModel = 0;

// Run as a row's preparation, so that the id is known when chooseModel looks for it. If no account
// matches, g_textModel keeps the value it had.
void findTextModel(StandinService &service)
{
    const QJsonObject reply = ask(service, QStringLiteral("api.account.search"), {{QStringLiteral("type"), QStringLiteral("text")}});
    for (const QJsonValue &account : reply.value(QStringLiteral("account_list")).toArray()) {
        // The first account with status 1 is taken and the rest are not looked at. A missing
        // status reads as 0 and is passed over.
        if (account.toObject().value(QStringLiteral("status")).toInteger() == 1) {
            g_textModel = account.toObject().value(QStringLiteral("id")).toInteger();
            return;
        }
    }
}

// Picks the entry at index of the dropdown of that name once it lists that many.
bool chooseListed(const QString &objectName, int index)
{
    // The entries may arrive after the dialog opens, so this polls for up to 10 seconds. More than
    // index entries are needed: index 1 waits for at least two. The result is not used, since
    // choose() is tried either way and decides the outcome.
    [[maybe_unused]] const bool listed = QTest::qWaitFor(
        [&] {
            // The widget is looked up anew at each poll, so one that appears or is replaced during
            // the wait is still found.
            QWidget *widget = find(objectName);
            auto *combo = widget ? widget->findChild<QComboBox *>() : nullptr;
            return combo && combo->count() > index;
        },
        10000);
    return choose(objectName, index);
}

// Picks the configured text model in the dropdown of that name, once its entries are there.
bool chooseModel(const QString &objectName)
{
    // Filled in by the wait below through the capture by reference. After a successful wait it
    // points to the dropdown in which the value was found.
    QComboBox *combo = nullptr;
    // Entries are matched by their data, not by position or shown name, and the data is compared
    // as text: account 7 is looked up as "7".
    const QString value = QString::number(g_textModel);
    const bool listed = QTest::qWaitFor(
        [&] {
            QWidget *widget = find(objectName);
            combo = widget ? widget->findChild<QComboBox *>() : nullptr;
            return combo && combo->findData(value) >= 0;
        },
        10000);
    // Unlike chooseListed, this stops when the wait fails, because findData would then give -1,
    // which is no entry to choose.
    if (!listed) {
        qWarning().noquote() << "press steps: no model" << value << "in" << objectName;
        return false;
    }
    // If the dropdown already stands on the wanted model, nothing is picked. Otherwise the value
    // is turned into its present index for choose().
    return combo->currentData().toString() == value || choose(objectName, combo->findData(value));
}

// Clicks the index-th top item of the tree of that name.
bool clickTreeItem(const QString &objectName, int index)
{
    auto *tree = qobject_cast<QTreeWidget *>(find(objectName));
    // A missing tree, one of another type and an index past the end all give null. In an empty
    // tree even index 0 fails, as 0 < 0 is false.
    QTreeWidgetItem *item = tree && index < tree->topLevelItemCount() ? tree->topLevelItem(index) : nullptr;
    if (!item) {
        qWarning().noquote() << "press steps: no item" << index << "in" << objectName;
        return false;
    }
    // visualItemRect answers in the coordinates of the viewport, so the click below has to go to
    // the viewport and not to the tree.
    const QRect place = tree->visualItemRect(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
    return true;
}

// Waits (a while at most) until no busy indicator covers the window: a click goes nowhere meanwhile.
void waitUntilCalm()
{
    // qWaitFor keeps handling events while it waits, so replies can arrive and take the indicator
    // away. The result is dropped: after 10 seconds the caller goes on, and its own click shows
    // whether that works.
    [[maybe_unused]] const bool calm = QTest::qWaitFor([] { return overlayContent() != OverlayContent::Busy; }, 10000);
}

// Clicks the widget of that name once the window is calm.
bool clickWhenCalm(const QString &objectName)
{
    // For clicks that follow a step which may have started a request, where a plain click() could
    // land on the busy indicator.
    waitUntilCalm();
    return click(objectName);
}

// Clicks the visible widget of that name that shows the text (a card by its title).
bool clickShowing(const QString &objectName, const QString &text)
{
    // The wait comes before onTop() is asked, so the candidates are taken from the window as it
    // stands once loading is over.
    waitUntilCalm();
    QWidget *widget = nullptr;
    QWidget *top = onTop();
    for (QWidget *candidate : top ? top->findChildren<QWidget *>(objectName) : QList<QWidget *>()) {
        // A card matches if its own text or that of a widget at any depth inside it equals the
        // wanted text. The whole text has to be equal; a title that merely contains it does not
        // match.
        const auto shows = [&text](QWidget *card) {
            if (shownText(card) == text)
                return true;
            const QList<QWidget *> inside = card->findChildren<QWidget *>();
            return std::any_of(inside.cbegin(), inside.cend(), [&text](QWidget *one) { return shownText(one) == text; });
        };
        // Visibility is tested first, which skips hidden cards without searching through their
        // children. The first match in the order of findChildren wins.
        if (candidate->isVisible() && shows(candidate)) {
            widget = candidate;
            break;
        }
    }
    if (!widget) {
        qWarning().noquote() << "press steps: nothing named" << objectName << "shows" << text;
        return false;
    }
    // The click goes to what lies under the middle of the card, as the pointer's would.
    const QPoint middle = widget->rect().center();
    // childAt gives the visible child under the point, or null where the card has none there; then
    // the card itself takes the click.
    QWidget *under = widget->childAt(middle);
    QWidget *target = under ? under : widget;
    // The point has to be given in the target's own coordinates. In a card of 200 by 100 the
    // middle is (99, 49), and a label placed at (50, 40) is clicked at (49, 9).
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(widget, middle));
    return true;
}

// Waits until the current screen is the one of that object name.
bool waitForScreen(const QString &objectName)
{
    // The name alone is not enough: the screen must also have no dialog above it and no busy
    // indicator over it, or the next click would not reach it. All conditions have to hold in the
    // same poll.
    const bool shown = QTest::qWaitFor(
        [&objectName] {
            QWidget *screen = currentScreen();
            return screen && screen->objectName() == objectName && !topDialog() && overlayContent() != OverlayContent::Busy;
        },
        10000);
    if (!shown)
        qWarning().noquote() << "press steps: screen not shown:" << objectName;
    return shown;
}

// Answers the confirmation that asks for "确认删除" to be typed.
bool confirmPermanentDelete()
{
    // The steps run from left to right and stop at the first that fails. The input has to exist
    // before it is filled, and the text has to be in place before the confirmation is pressed.
    return waitFor(QStringLiteral("confirmDeleteInput")) && fill(QStringLiteral("confirmDeleteInput"), QStringLiteral("确认删除"))
           && confirm();
}

// Past the notice on AI-written content, once it is on top.
bool acceptAiNotice()
{
    // Waiting for the notice's own text matters because confirm() serves other dialogs too.
    // Without it the press could come before the notice is there.
    return waitFor(QStringLiteral("aiContentNoticeText")) && confirm();
}

// The publishing dialog on top, every website chosen, submitted and confirmed: it closes with
// its setup.
bool submitPublishing()
{
    // The steps depend on their order. A single siteCheck must show first, as the sign that the
    // websites are listed, before all of them are ticked. Submitting brings the task name to
    // confirm, and then the AI notice, so confirm() runs twice for two different questions.
    return waitForDialog("PublishTaskDialog") && waitFor(QStringLiteral("siteCheck"))
           && tick(QStringLiteral("allSitesCheck")) && click(QStringLiteral("submitButton"))
           && waitFor(QStringLiteral("taskNameInput")) && confirm() && acceptAiNotice();
}

// The AI writing dialog on top, with a model and one title.
bool fillWriting()
{
    // The title input is waited for separately, since the dialog can be on top before its first
    // title row is there.
    if (!waitForDialog("AiWritingDialog") || !waitFor(QStringLiteral("itemTitleInput")))
        return false;
    // Needs findTextModel to have run before; the rows that come here name it as their
    // preparation.
    return chooseModel(QStringLiteral("modelChoice")) && fill(QStringLiteral("itemTitleInput"), QStringLiteral("新手如何挑选云服务器"));
}

// An article ticked on the article list, as the bulk actions need.
bool tickArticle()
{
    // tickFirstFree looks only at the boxes visible at that moment and doesn't wait, so the first
    // box has to be waited for.
    return waitFor(QStringLiteral("articleTickBox")) && tickFirstFree(QStringLiteral("articleTickBox"));
}

// An album, a keyword group and a category of the stand-in's own, for the rows that delete
// one: each try deletes the one it finds first.
void addAlbum(StandinService &service)
{
    // Sent with id 0, as are the other saves here that add a record. There is no check for an
    // earlier one: every call adds another, so a further try finds something to delete even after
    // the last one succeeded.
    ask(service, QStringLiteral("image.album.save"), {{QStringLiteral("name"), QStringLiteral("待删相册")}, {QStringLiteral("album_id"), QStringLiteral("0")}});
}

// Works as addAlbum does, for the row that opens the first keyword group's edit link and deletes
// the group.
void addKeywordGroup(StandinService &service)
{
    ask(service, QStringLiteral("article.keyword.group.save"), {{QStringLiteral("name"), QStringLiteral("待删分组")}, {QStringLiteral("id"), QStringLiteral("0")}});
}

void addCategory(StandinService &service)
{
    ask(service, QStringLiteral("article.cate.save"),
        {{QStringLiteral("id"), QStringLiteral("0")}, {QStringLiteral("name"), QStringLiteral("待删分类")}, {QStringLiteral("parent_id"), QStringLiteral("0")}});
}

// More drafts than one page of the article list holds (other rows delete or publish some).
void addDraftPages(StandinService &service)
{
    // Asks for the second page of 20 directly: a single record there proves that more than 20
    // drafts exist, so nothing has to be counted.
    const QJsonObject listed = ask(service, QStringLiteral("article.search"),
                                   {{QStringLiteral("page"), QStringLiteral("2")}, {QStringLiteral("limit"), QStringLiteral("20")},
                                    {QStringLiteral("status"), QStringLiteral("1")}});
    if (listSize(listed) > 0)
        return;
    // 25 is more than the page of 20, so even an empty list ends up with 5 articles on its second
    // page. The number in the title tells the articles apart.
    for (int i = 0; i < 25; ++i) {
        ask(service, QStringLiteral("article.save"),
            {{QStringLiteral("id"), QStringLiteral("0")}, {QStringLiteral("title"), QStringLiteral("翻页文章%1").arg(i)},
             {QStringLiteral("content"), QStringLiteral("正文")}, {QStringLiteral("status"), QStringLiteral("1")}});
    }
}

// Articles busy with a task for a while, for the row that stops tasks.
void addArticleTasks(StandinService &service)
{
    // check_all is false, so the articles are named one by one through check_ids.
    Fields fields{{QStringLiteral("status"), QStringLiteral("1")}, {QStringLiteral("check_all"), QStringLiteral("false")}};
    // The field is repeated once for each of the ids 1 to 12. With a dozen articles in the task,
    // the stopping row can still find one to tick when others are already done.
    for (int id = 1; id <= 12; ++id)
        fields.append({QStringLiteral("check_ids"), QString::number(id)});
    fields.append({QStringLiteral("name"), QStringLiteral("人性化")});
    fields.append({QStringLiteral("arg"), QString()});
    ask(service, QStringLiteral("article.task.add"), fields);
}

// A keyword group set up for writing and publishing on a schedule, by its name.
const QString kScheduledGroup = QStringLiteral("定时写发分组");

// Two rows use this group, and each names this as its preparation. Looking for the name first
// keeps a second call from adding a twin.
void addScheduledGroup(StandinService &service)
{
    const QJsonObject groups = ask(service, QStringLiteral("article.keyword.group.search"));
    for (const QJsonValue &group : groups.value(QStringLiteral("group_list")).toArray()) {
        if (group.toObject().value(QStringLiteral("name")).toString() == kScheduledGroup)
            return;
    }
    // The two setups are JSON objects of their own. They travel as text inside ordinary form
    // fields, which is why they are turned into compact JSON below.
    const QJsonObject script{{QStringLiteral("mode"), QStringLiteral("simple")}, {QStringLiteral("language"), QStringLiteral("中文")}};
    // The group gets both a script and a publishing setup with its schedule switched on, as the
    // rows open its publishing settings and press its schedule link.
    const QJsonObject publish{{QStringLiteral("title"), QStringLiteral("定时发布")},
                              {QStringLiteral("web"), QJsonObject{{QStringLiteral("check_all"), true}}},
                              {QStringLiteral("cron"), QJsonObject{{QStringLiteral("open"), true}, {QStringLiteral("every"), 3}, {QStringLiteral("max"), 10}}}};
    ask(service, QStringLiteral("article.keyword.group.save"),
        {{QStringLiteral("id"), QStringLiteral("0")}, {QStringLiteral("name"), kScheduledGroup},
         {QStringLiteral("script"), QString::fromUtf8(QJsonDocument(script).toJson(QJsonDocument::Compact))},
         {QStringLiteral("publish"), QString::fromUtf8(QJsonDocument(publish).toJson(QJsonDocument::Compact))}});
}

// Clicks the link of that name on the card that shows the text (in a label of labelName).
bool clickOnCard(const QString &cardName, const QString &labelName, const QString &text, const QString &linkName)
{
    // Without anything on top the loop runs over an empty list, and the call ends in the warning
    // like any other miss.
    QWidget *top = onTop();
    for (QWidget *card : top ? top->findChildren<QWidget *>(cardName) : QList<QWidget *>()) {
        if (!card->isVisible())
            continue;
        QWidget *label = card->findChild<QWidget *>(labelName);
        QWidget *link = card->findChild<QWidget *>(linkName);
        // Label and link must belong to the same card, so the click can't hit the same link of
        // another group. A card that has the right name but hides its link is passed over.
        if (label && shownText(label) == text && link && link->isVisible()) {
            // The whole card is scrolled into view, then the link is clicked at its centre.
            scrollIntoView(card);
            QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, link->rect().center());
            return true;
        }
    }
    qWarning().noquote() << "press steps: no" << linkName << "on the card showing" << text;
    return false;
}

// Keywords enough for every try of the rows that delete some, and more than one page.
void addKeywords(StandinService &service)
{
    // The limit of 1000 brings the keywords in one reply, so listSize can count them without going
    // through the pages.
    const QJsonObject listed = ask(service, QStringLiteral("article.keyword.search"),
                                   {{QStringLiteral("limit"), QStringLiteral("1000")}, {QStringLiteral("page"), QStringLiteral("1")}});
    // The line is drawn well above what one try removes: 151 keywords are left as they are, while
    // 150 or fewer are topped up with 250 more.
    if (listSize(listed) > 150)
        return;
    Fields fields{{QStringLiteral("gid"), QStringLiteral("1")}};
    // All 250 keywords go in one call as a repeated field, not in 250 calls.
    for (int i = 0; i < 250; ++i)
        fields.append({QStringLiteral("keywords"), QStringLiteral("翻页关键词%1").arg(i)});
    ask(service, QStringLiteral("article.keyword.add"), fields);
}

// Publishing tasks enough for every try of the rows that delete some, and more than one page.
void addPublishTasks(StandinService &service)
{
    // Far apart, so that none is published while the rows run.
    const QJsonObject setup{{QStringLiteral("title"), QStringLiteral("翻页任务")},
                            {QStringLiteral("one2more"), true},
                            {QStringLiteral("cron"), QJsonObject{{QStringLiteral("open"), true}, {QStringLiteral("every"), 600}}},
                            {QStringLiteral("web"), QJsonObject{{QStringLiteral("check_all"), true}}}};
    // The setup is the same for every task, so it is turned into text once, before the loop.
    const QString publish = QString::fromUtf8(QJsonDocument(setup).toJson(QJsonDocument::Compact));
    // How many tasks one call makes is not assumed, so they are counted again before each one. If
    // a call made 6 tasks, nine calls would give 54 and the tenth round would return. The limit of
    // 20 rounds ends the loop even if the count never passes 50.
    for (int round = 0; round < 20; ++round) {
        const QJsonObject listed = ask(service, QStringLiteral("article.publish.search"),
                                       {{QStringLiteral("limit"), QStringLiteral("1000")}, {QStringLiteral("page"), QStringLiteral("1")}});
        if (listSize(listed) > 50)
            return;
        // Each round publishes a different article: round 0 takes id 1, round 19 takes id 20.
        ask(service, QStringLiteral("article.publish.add"),
            {{QStringLiteral("status"), QStringLiteral("0")}, {QStringLiteral("check_all"), QStringLiteral("false")},
             {QStringLiteral("check_ids"), QString::number(1 + round)}, {QStringLiteral("publish"), publish}});
    }
}

// An image in the first album, for the rows that delete or mark one.
void addImage(StandinService &service)
{
    // The album is looked up at each call, so the image goes to the album that is first now, even
    // if other rows have added or deleted some. Without any album the id sent is 0.
    const QJsonObject albums = ask(service, QStringLiteral("image.album.search"));
    const QJsonArray list = albums.value(QStringLiteral("album_list")).toArray();
    const qint64 album = list.isEmpty() ? 0 : list.first().toObject().value(QStringLiteral("id")).toInteger();
    // Built by hand because ask() sends plain text fields only, while the upload also needs a file
    // name and a content type beside its bytes.
    FormData form;
    form.append({QStringLiteral("method"), "image.upload"});
    form.append({QStringLiteral("album_id"), QByteArray::number(album)});
    form.append({QStringLiteral("file"), smallPng(), true, QStringLiteral("hostile.png"), "image/png"});
    service.answer(form);
}

// More images than one page holds.
void addImagePages(StandinService &service)
{
    const QJsonObject listed = ask(service, QStringLiteral("image.search"), {{QStringLiteral("page"), QStringLiteral("2")}});
    if (listSize(listed) > 0)
        return;
    // Each call uploads one image to the first album, so all 25 gather in the same list.
    for (int i = 0; i < 25; ++i)
        addImage(service);
}

// A snippet in the first code group, for the row that deletes one.
void addCode(StandinService &service)
{
    // Adds another snippet at each call without looking for an earlier one, so a repeated try
    // again has something to delete.
    ask(service, QStringLiteral("code.add"), {{QStringLiteral("gid"), QStringLiteral("1")}, {QStringLiteral("content_list"), QStringLiteral("<p>待删代码</p>")}});
}

// A task publishing every product to the first website: it takes as long as its products do,
// so it still runs when a row presses its stop.
void addPublishTask(StandinService &service)
{
    // The website's id is asked for, not assumed, and is used twice below: id 3 gives "3" as
    // web_list and "3-0-1" as price_list.
    const QJsonObject reply = ask(service, QStringLiteral("web.search"));
    const QString site = QString::number(reply.value(QStringLiteral("web_list")).toArray().first().toObject()
                                             .value(QStringLiteral("id")).toInteger());
    ask(service, QStringLiteral("product.cron.add"),
        {{QStringLiteral("type"), QStringLiteral("publish")}, {QStringLiteral("web_list"), site},
         {QStringLiteral("price_list"), site + QStringLiteral("-0-1")}});
}

// A task card shows, with a task that has not finished yet.
bool runningTaskShows()
{
    // The close button tells that a card is there; only then is its message read.
    if (!waitFor(QStringLiteral("taskCloseButton")))
        return false;
    const QWidget *message = find(QStringLiteral("taskMessage"));
    // A message that starts with "发布完成" belongs to a finished task, which leaves nothing to stop.
    // A missing message counts as a failure too, since the state is then unknown.
    if (message && !shownText(message).startsWith(QStringLiteral("发布完成")))
        return true;
    // Logs the message found, so a task that ended too early can be told from a card without one,
    // where the text after the colon is empty.
    qWarning().noquote() << "press steps: the task has finished:" << (message ? shownText(message) : QString());
    return false;
}

} // namespace

QList<ActionRow> articleWritingAndProductActions()
{
    QList<ActionRow> rows;

    // The article list and its bulk actions.
    rows.append({
        .name = QStringLiteral("/article 删除"),
        .start = QStringLiteral("/article"),
        .reach = [] { return tickArticle(); },
        .press = [] { return click(QStringLiteral("bulkDelete")) && confirm(); },
        .dialogs = {QStringLiteral("AlertDialog")},
    });
    // Opening the dialog belongs to reach, while submitting and both confirmations belong to
    // press. AlertDialog is listed along with the publishing dialog because of those
    // confirmations.
    rows.append({
        .name = QStringLiteral("/article 发布到网站"),
        .start = QStringLiteral("/article"),
        .reach = [] { return tickArticle() && click(QStringLiteral("bulkPublish")); },
        .press = [] { return submitPublishing(); },
        .dialogs = {QStringLiteral("PublishTaskDialog"), QStringLiteral("AlertDialog")},
    });
    // fillWriting does all the filling in reach, so the press is the start button alone.
    rows.append({
        .name = QStringLiteral("/article 开始写作"),
        .start = QStringLiteral("/article"),
        .prepare = findTextModel,
        .reach = [] { return click(QStringLiteral("writeArticlesButton")) && fillWriting(); },
        .press = [] { return click(QStringLiteral("startButton")); },
        .dialogs = {QStringLiteral("AiWritingDialog")},
    });
    // The title dialog opens on top of the writing dialog, so both are listed. The button is
    // clicked only when the window is calm, as it follows the steps that fill the first dialog.
    rows.append({
        .name = QStringLiteral("/article 批量生成标题"),
        .start = QStringLiteral("/article"),
        .prepare = findTextModel,
        .reach = [] {
            return click(QStringLiteral("writeArticlesButton")) && fillWriting() && clickWhenCalm(QStringLiteral("titleLinesButton"))
                   && waitForDialog("TitleLinesDialog") && fill(QStringLiteral("titleInstructionInput"), QStringLiteral("云服务器"));
        },
        .press = [] { return click(QStringLiteral("makeTitlesButton")); },
        .dialogs = {QStringLiteral("AiWritingDialog"), QStringLiteral("TitleLinesDialog")},
    });
    rows.append({
        .name = QStringLiteral("/article 导出"),
        .start = QStringLiteral("/article"),
        .reach = [] { return tickArticle() && click(QStringLiteral("bulkExport")) && waitForDialog("ArticleExportDialog"); },
        .press = [] { return click(QStringLiteral("submitButton")); },
        .dialogs = {QStringLiteral("ArticleExportDialog")},
    });
    rows.append({
        .name = QStringLiteral("/article 分类"),
        .start = QStringLiteral("/article"),
        .reach = [] { return tickArticle() && click(QStringLiteral("bulkCategories")) && waitForDialog("CategoryPickerDialog"); },
        .press = [] { return click(QStringLiteral("submitButton")); },
        .dialogs = {QStringLiteral("CategoryPickerDialog")},
    });
    // Here the bulk button leads straight to a confirmation, so button and confirmation together
    // form the press, and reach ends at the ticked article.
    rows.append({
        .name = QStringLiteral("/article 人性化"),
        .start = QStringLiteral("/article"),
        .reach = [] { return tickArticle(); },
        .press = [] { return click(QStringLiteral("bulkHumanise")) && confirm(); },
        .dialogs = {QStringLiteral("AlertDialog")},
    });
    // The settings dialog is submitted with a chosen model, hence the preparation that finds its
    // id.
    rows.append({
        .name = QStringLiteral("/article 改写"),
        .start = QStringLiteral("/article"),
        .prepare = findTextModel,
        .reach = [] { return tickArticle() && click(QStringLiteral("bulkRewrite")) && waitForDialog("RewriteSettingsDialog")
                             && chooseModel(QStringLiteral("modelChoice")); },
        .press = [] { return click(QStringLiteral("submitButton")); },
        .dialogs = {QStringLiteral("RewriteSettingsDialog")},
    });
    // The album choices can appear later than the dialog, so one is waited for before it is
    // ticked. The row for code snippets follows the same pattern.
    rows.append({
        .name = QStringLiteral("/article 配图"),
        .start = QStringLiteral("/article"),
        .reach = [] {
            return tickArticle() && click(QStringLiteral("bulkImages")) && waitForDialog("ImageInsertDialog")
                   && waitFor(QStringLiteral("albumChoiceBox")) && tick(QStringLiteral("albumChoiceBox"));
        },
        .press = [] { return click(QStringLiteral("insertButton")); },
        .dialogs = {QStringLiteral("ImageInsertDialog")},
    });
    rows.append({
        .name = QStringLiteral("/article 代码"),
        .start = QStringLiteral("/article"),
        .reach = [] {
            return tickArticle() && click(QStringLiteral("bulkCodes")) && waitForDialog("CodeInsertDialog")
                   && waitFor(QStringLiteral("codeGroupChoiceBox")) && tick(QStringLiteral("codeGroupChoiceBox"));
        },
        .press = [] { return click(QStringLiteral("insertButton")); },
        .dialogs = {QStringLiteral("CodeInsertDialog")},
    });
    // The text file is dropped on the dialog, which avoids a file chooser of the system. The
    // import button is waited for after the drop, and pressing it is the step in question.
    rows.append({
        .name = QStringLiteral("/article 导入"),
        .start = QStringLiteral("/article"),
        .reach = [] {
            return click(QStringLiteral("importArticlesLink")) && waitForDialog("ArticleImportDialog")
                   && dropOn(QStringLiteral("txtDropArea"),
                             fixtureFile(QStringLiteral("导入文章.txt"), QStringLiteral("导入的文章\n第一段正文。\n").toUtf8()))
                   && waitFor(QStringLiteral("importTxtButton"));
        },
        .press = [] { return click(QStringLiteral("importTxtButton")); },
        .dialogs = {QStringLiteral("ArticleImportDialog")},
    });
    // The busy articles are looked for under another tab, so that tab is opened before the boxes
    // are waited for. tickFirstFree goes on to the next box if one refuses the tick.
    rows.append({
        .name = QStringLiteral("/article 停止任务"),
        .start = QStringLiteral("/article"),
        .prepare = addArticleTasks,
        .reach = [] {
            return click(QStringLiteral("tab_2")) && waitFor(QStringLiteral("articleTickBox"))
                   && tickFirstFree(QStringLiteral("articleTickBox"));
        },
        .press = [] { return click(QStringLiteral("bulkStop")) && confirm(); },
        .dialogs = {QStringLiteral("AlertDialog")},
    });
    // The row is about the request for the second page, so it names the method together with
    // page=2. Searches for the first page use the same method and would not tell the two apart.
    rows.append({
        .name = QStringLiteral("/article 下一页"),
        .start = QStringLiteral("/article"),
        .prepare = addDraftPages,
        .press = [] { return scrollToEnd(QStringLiteral("articleList")); },
        .method = QStringLiteral("article.search"),
        .fields = {QStringLiteral("page=2")},
    });

    // The article editor.
    rows.append({
        .name = QStringLiteral("/article/edit 保存"),
        .start = QStringLiteral("/article/edit"),
        .reach = [] {
            // Title and body are both filled before the save, so the row sends an article with
            // content.
            return fill(QStringLiteral("articleTitleInput"), QStringLiteral("新的文章"))
                   && fill(QStringLiteral("articleContentInput"), QStringLiteral("正文"));
        },
        .press = [] { return click(QStringLiteral("saveArticleButton")) && confirm(); },
        .dialogs = {QStringLiteral("AlertDialog")},
    });
    rows.append({
        .name = QStringLiteral("/article/edit 删除"),
        .start = QStringLiteral("/article/edit"),
        .press = [] { return click(QStringLiteral("deleteArticleButton")) && confirm(); },
        .dialogs = {QStringLiteral("AlertDialog")},
    });
    // The article needs its text before the link for AI titles is clicked. The model dropdown of
    // this dialog has a name of its own, gptChoice, but chooseModel finds the same account in it.
    rows.append({
        .name = QStringLiteral("/article/edit 生成标题"),
        .start = QStringLiteral("/article/edit"),
        .prepare = findTextModel,
        .reach = [] {
            return fill(QStringLiteral("articleTitleInput"), QStringLiteral("挑选云服务器"))
                   && fill(QStringLiteral("articleContentInput"), QStringLiteral("云服务器的挑选方法")) && click(QStringLiteral("aiTitleLink"))
                   && waitForDialog("GptSelectDialog") && chooseModel(QStringLiteral("gptChoice"));
        },
        .press = [] { return click(QStringLiteral("submitButton")); },
        .dialogs = {QStringLiteral("GptSelectDialog")},
    });
    // An interface is chosen first, and the languages are then waited for in their dropdowns.
    // Source takes entry 0 and target entry 1, so the target list needs at least two entries.
    rows.append({
        .name = QStringLiteral("/article/edit 翻译"),
        .start = QStringLiteral("/article/edit"),
        .reach = [] {
            return fill(QStringLiteral("articleTitleInput"), QStringLiteral("挑选云服务器"))
                   && fill(QStringLiteral("articleContentInput"), QStringLiteral("云服务器的挑选方法")) && click(QStringLiteral("translateLink"))
                   && waitForDialog("TranslationSelectDialog") && waitFor(QStringLiteral("interfaceButton"))
                   && click(QStringLiteral("interfaceButton")) && chooseListed(QStringLiteral("sourceLanguage"), 0)
                   && chooseListed(QStringLiteral("targetLanguage"), 1);
        },
        .press = [] { return click(QStringLiteral("translateButton")); },
        .dialogs = {QStringLiteral("TranslationSelectDialog")},
    });

    rows.append({
        .name = QStringLiteral("/article/edit 选择分类 搜索"),
        .start = QStringLiteral("/article/edit"),
        .reach = [] {
            // The window has to be calm twice: before the button is clicked, and again once the
            // picker is open, because the picker loads the categories itself. If the picker does
            // not open, the row stops here.
            if (!clickWhenCalm(QStringLiteral("addCategoryButton")) || !waitForDialog("CategoryTreePickerDialog"))
                return false;
            waitUntilCalm();
            return fill(QStringLiteral("searchInput"), QStringLiteral("新闻"));
        },
        .press = [] { return click(QStringLiteral("searchButton")); },
        .dialogs = {QStringLiteral("CategoryTreePickerDialog")},
        // The screen and the picker both list the categories as they open.
        .method = QStringLiteral("article.cate.search"),
    });

    // Article categories.
    rows.append({
        .name = QStringLiteral("/article/cate 创建分类"),
        .start = QStringLiteral("/article/cate"),
        .reach = [] {
            return click(QStringLiteral("createCategoryEntry")) && waitForDialog("CategoryEditDialog")
                   && fill(QStringLiteral("nameInput"), QStringLiteral("新的分类"));
        },
        .press = [] { return click(QStringLiteral("submitButton")); },
        .dialogs = {QStringLiteral("CategoryEditDialog")},
    });
    // The tree item is clicked before the edit entry, so that the entry has a category to work on.
    // The added category makes sure the tree has a first item.
    rows.append({
        .name = QStringLiteral("/article/cate 编辑删除 删除"),
        .start = QStringLiteral("/article/cate"),
        .prepare = addCategory,
        .reach = [] {
            return waitFor(QStringLiteral("categoryTree")) && clickTreeItem(QStringLiteral("categoryTree"), 0)
                   && click(QStringLiteral("editCategoryEntry")) && waitForDialog("CategoryEditDialog");
        },
        .press = [] { return click(QStringLiteral("deleteButton")) && confirmPermanentDelete(); },
        .dialogs = {QStringLiteral("CategoryEditDialog"), QStringLiteral("AlertDialog")},
    });

    // Image albums and their images.
    rows.append({
        .name = QStringLiteral("/image 创建相册"),
        .start = QStringLiteral("/image"),
        .reach = [] {
            return click(QStringLiteral("addAlbumButton")) && waitForDialog("AlbumDialog")
                   && fill(QStringLiteral("albumNameInput"), QStringLiteral("新的相册"));
        },
        .press = [] { return click(QStringLiteral("submitButton")); },
        .dialogs = {QStringLiteral("AlbumDialog")},
    });
    // Opens the first album that offers an edit button, which need not be the one just added; the
    // preparation only keeps the albums from running out.
    rows.append({
        .name = QStringLiteral("/image 编辑 删除"),
        .start = QStringLiteral("/image"),
        .prepare = addAlbum,
        .reach = [] { return waitFor(QStringLiteral("editAlbumButton")) && click(QStringLiteral("editAlbumButton")) && waitForDialog("AlbumDialog"); },
        .press = [] { return click(QStringLiteral("deleteButton")) && confirmPermanentDelete(); },
        .dialogs = {QStringLiteral("AlbumDialog"), QStringLiteral("AlertDialog")},
    });
    // The way leads through two screens, so the album page must be current before its import
    // button is clicked. The drop brings up the keyword dialog, and the press skips it.
    rows.append({
        .name = QStringLiteral("/image 导入图片"),
        .start = QStringLiteral("/image"),
        .reach = [] {
            return waitFor(QStringLiteral("albumTileTap")) && click(QStringLiteral("albumTileTap"))
                   && waitForScreen(QStringLiteral("albumImagesPage")) && click(QStringLiteral("importImagesButton"))
                   && waitForDialog("ImageDropDialog")
                   && dropOn(QStringLiteral("imageDropArea"), fixtureFile(QStringLiteral("导入图片.png"), smallPng()))
                   && waitForDialog("ImageKeywordDialog");
        },
        .press = [] { return click(QStringLiteral("skipButton")); },
        .dialogs = {QStringLiteral("ImageDropDialog"), QStringLiteral("ImageKeywordDialog")},
    });
    // The delete button sits on the image itself and needs no tick. reach therefore only waits
    // until an image is shown.
    rows.append({
        .name = QStringLiteral("/article/image/list 删除"),
        .start = QStringLiteral("/article/image/list"),
        .prepare = addImage,
        .reach = [] { return waitFor(QStringLiteral("deleteImageButton")); },
        .press = [] { return click(QStringLiteral("deleteImageButton")) && confirm(); },
        .dialogs = {QStringLiteral("AlertDialog")},
    });
    rows.append({
        .name = QStringLiteral("/article/image/list 标注关键词"),
        .start = QStringLiteral("/article/image/list"),
        .prepare = addImage,
        .reach = [] {
            return waitFor(QStringLiteral("markKeywordsButton")) && click(QStringLiteral("markKeywordsButton"))
                   && waitForDialog("ImageKeywordDialog");
        },
        .press = [] { return click(QStringLiteral("submitButton")); },
        .dialogs = {QStringLiteral("ImageKeywordDialog")},
    });
    // There is no reach: scrolling is the whole step, and the preparation has already made sure of
    // a second page.
    rows.append({
        .name = QStringLiteral("/article/image/list 下一页"),
        .start = QStringLiteral("/article/image/list"),
        .prepare = addImagePages,
        .press = [] { return scrollToEnd(QStringLiteral("imageList")); },
    });

    // Keyword libraries.
    rows.append({
        .name = QStringLiteral("/keyword 创建分组"),
        .start = QStringLiteral("/keyword"),
        .reach = [] {
            return click(QStringLiteral("addGroupButton")) && waitForDialog("KeywordGroupDialog")
                   && fill(QStringLiteral("groupNameInput"), QStringLiteral("新的分组"));
        },
        .press = [] { return click(QStringLiteral("submitButton")); },
        .dialogs = {QStringLiteral("KeywordGroupDialog")},
    });
    rows.append({
        .name = QStringLiteral("/keyword 编辑 删除"),
        .start = QStringLiteral("/keyword"),
        .prepare = addKeywordGroup,
        .reach = [] { return waitFor(QStringLiteral("editGroupLink")) && click(QStringLiteral("editGroupLink")) && waitForDialog("KeywordGroupDialog"); },
        .press = [] { return click(QStringLiteral("deleteButton")) && confirmPermanentDelete(); },
        .dialogs = {QStringLiteral("KeywordGroupDialog"), QStringLiteral("AlertDialog")},
    });
    // Uses the same settings dialog as the rewriting of articles, so the same model dropdown name
    // applies.
    rows.append({
        .name = QStringLiteral("/keyword 写作设置"),
        .start = QStringLiteral("/keyword"),
        .prepare = findTextModel,
        .reach = [] {
            return waitFor(QStringLiteral("writingSettingsLink")) && click(QStringLiteral("writingSettingsLink"))
                   && waitForDialog("RewriteSettingsDialog") && chooseModel(QStringLiteral("modelChoice"));
        },
        .press = [] { return click(QStringLiteral("submitButton")); },
        .dialogs = {QStringLiteral("RewriteSettingsDialog")},
    });
    // The card is picked by its name, not by its place, since other rows add and delete groups.
    // Only this group is known to have a publishing setup.
    rows.append({
        .name = QStringLiteral("/keyword 发布设置"),
        .start = QStringLiteral("/keyword"),
        .prepare = addScheduledGroup,
        .reach = [] {
            return waitFor(QStringLiteral("keywordGroupCard"))
                   && clickOnCard(QStringLiteral("keywordGroupCard"), QStringLiteral("groupName"), kScheduledGroup,
                                  QStringLiteral("publishSettingsLink"));
        },
        .press = [] { return submitPublishing(); },
        .dialogs = {QStringLiteral("PublishTaskDialog"), QStringLiteral("AlertDialog")},
    });
    // The link itself raises the confirmation, so it is clicked in press, and reach only waits for
    // the cards.
    rows.append({
        .name = QStringLiteral("/keyword 定时写发"),
        .start = QStringLiteral("/keyword"),
        .prepare = addScheduledGroup,
        .reach = [] { return waitFor(QStringLiteral("keywordGroupCard")); },
        .press = [] {
            return clickOnCard(QStringLiteral("keywordGroupCard"), QStringLiteral("groupName"), kScheduledGroup,
                               QStringLiteral("scheduleLink"))
                   && confirm();
        },
        .dialogs = {QStringLiteral("AlertDialog")},
    });
    // Starts at the groups and opens one by a click. waitForScreen holds back the next click until
    // the keyword list has taken over.
    rows.append({
        .name = QStringLiteral("/keyword 新增关键词"),
        .start = QStringLiteral("/keyword"),
        .reach = [] {
            return waitFor(QStringLiteral("keywordGroupTap")) && click(QStringLiteral("keywordGroupTap"))
                   && waitForScreen(QStringLiteral("keywordListPage")) && click(QStringLiteral("addKeywordsButton"))
                   && waitForDialog("KeywordAddDialog") && fill(QStringLiteral("keywordsInput"), QStringLiteral("新关键词一"));
        },
        .press = [] { return click(QStringLiteral("submitButton")); },
        .dialogs = {QStringLiteral("KeywordAddDialog")},
    });
    rows.append({
        .name = QStringLiteral("/article/keyword/list 删除"),
        .start = QStringLiteral("/article/keyword/list"),
        .prepare = addKeywords,
        .reach = [] { return waitFor(QStringLiteral("keywordTick")) && tick(QStringLiteral("keywordTick")); },
        .press = [] { return click(QStringLiteral("deleteButton")) && confirm(); },
        .dialogs = {QStringLiteral("AlertDialog")},
    });
    // A row has room for one preparation, so the two it needs are joined in a function: keywords
    // to tick, and a model to choose.
    rows.append({
        .name = QStringLiteral("/article/keyword/list 写文章"),
        .start = QStringLiteral("/article/keyword/list"),
        .prepare = [](StandinService &service) {
            addKeywords(service);
            findTextModel(service);
        },
        .reach = [] {
            return waitFor(QStringLiteral("keywordTick")) && tick(QStringLiteral("keywordTick")) && click(QStringLiteral("writeButton"))
                   && waitForDialog("RewriteSettingsDialog") && chooseModel(QStringLiteral("modelChoice"));
        },
        .press = [] { return click(QStringLiteral("submitButton")); },
        .dialogs = {QStringLiteral("RewriteSettingsDialog")},
    });
    // Counting opens no dialog, so the row lists none.
    rows.append({
        .name = QStringLiteral("/article/keyword/list 统计"),
        .start = QStringLiteral("/article/keyword/list"),
        .prepare = addKeywords,
        .reach = [] { return waitFor(QStringLiteral("keywordTick")) && tick(QStringLiteral("keywordTick")); },
        .press = [] { return click(QStringLiteral("countButton")); },
    });
    rows.append({
        .name = QStringLiteral("/article/keyword/list 下一页"),
        .start = QStringLiteral("/article/keyword/list"),
        .prepare = addKeywords,
        .press = [] { return scrollToEnd(QStringLiteral("keywordScroll")); },
    });

    // Publishing tasks.
    rows.append({
        .name = QStringLiteral("/article/publish 删除任务"),
        .start = QStringLiteral("/article/publish"),
        .prepare = addPublishTasks,
        .reach = [] { return waitFor(QStringLiteral("taskTick")) && tick(QStringLiteral("taskTick")); },
        .press = [] { return click(QStringLiteral("deleteButton")) && confirm(); },
        .dialogs = {QStringLiteral("AlertDialog")},
    });
    // Moving tasks back to drafts can use them up as deleting does, so both rows share the
    // preparation that tops them up.
    rows.append({
        .name = QStringLiteral("/article/publish 放回草稿"),
        .start = QStringLiteral("/article/publish"),
        .prepare = addPublishTasks,
        .reach = [] { return waitFor(QStringLiteral("taskTick")) && tick(QStringLiteral("taskTick")); },
        .press = [] { return click(QStringLiteral("draftButton")) && confirm(); },
        .dialogs = {QStringLiteral("AlertDialog")},
    });
    rows.append({
        .name = QStringLiteral("/article/publish 全部重试"),
        .start = QStringLiteral("/article/publish"),
        .press = [] { return click(QStringLiteral("retryAllButton")); },
    });
    rows.append({
        .name = QStringLiteral("/article/publish 下一页"),
        .start = QStringLiteral("/article/publish"),
        .prepare = addPublishTasks,
        .press = [] { return scrollToEnd(QStringLiteral("publishScroll")); },
    });

    // Model accounts.
    rows.append({
        .name = QStringLiteral("/api 保存"),
        .start = QStringLiteral("/api"),
        .reach = [] { return waitFor(QStringLiteral("apiCardEditButton")) && click(QStringLiteral("apiCardEditButton")) && waitForDialog("ApiAccountDialog"); },
        .press = [] { return click(QStringLiteral("submitButton")); },
        .dialogs = {QStringLiteral("ApiAccountDialog")},
    });

    // The product catalogue.
    rows.append({
        .name = QStringLiteral("/product 删除"),
        .start = QStringLiteral("/product"),
        .reach = [] { return waitFor(QStringLiteral("productBox")) && tick(QStringLiteral("productBox")); },
        .press = [] { return click(QStringLiteral("deleteButton")) && confirm(); },
        .dialogs = {QStringLiteral("AlertDialog")},
    });
    // The press submits the price rules. Before that one website has to be ticked, and its box is
    // waited for because the list may arrive after the dialog.
    rows.append({
        .name = QStringLiteral("/product 发布到网站"),
        .start = QStringLiteral("/product"),
        .reach = [] {
            return waitFor(QStringLiteral("productBox")) && tick(QStringLiteral("productBox")) && click(QStringLiteral("publishButton"))
                   && waitForDialog("PriceRuleDialog") && waitFor(QStringLiteral("websiteBox")) && tick(QStringLiteral("websiteBox"));
        },
        .press = [] { return click(QStringLiteral("submitButton")); },
        .dialogs = {QStringLiteral("PriceRuleDialog")},
    });
    rows.append({
        .name = QStringLiteral("/product 导入 网站"),
        .start = QStringLiteral("/product"),
        .reach = [] {
            return click(QStringLiteral("importButton")) && waitForDialog("ProductImportDialog")
                   && waitFor(QStringLiteral("importWebsiteButton"));
        },
        .press = [] { return click(QStringLiteral("importWebsiteButton")) && confirm(); },
        .dialogs = {QStringLiteral("ProductImportDialog"), QStringLiteral("AlertDialog")},
    });
    // The source cards share one object name, so the card is found by its title. Dropping the file
    // is the step in question, hence it stands in press; the file holds a heading line and one
    // product.
    rows.append({
        .name = QStringLiteral("/product 导入 CSV"),
        .start = QStringLiteral("/product"),
        .reach = [] {
            return click(QStringLiteral("importButton")) && waitForDialog("ProductImportDialog")
                   && clickShowing(QStringLiteral("sourceCard"), QStringLiteral("从CSV文件导入"))
                   && waitFor(QStringLiteral("csvDropArea"));
        },
        .press = [] {
            return dropOn(QStringLiteral("csvDropArea"),
                          fixtureFile(QStringLiteral("goods.csv"), QByteArrayLiteral("title,price\nhostile,9.9\n")));
        },
        .dialogs = {QStringLiteral("ProductImportDialog")},
    });
    rows.append({
        .name = QStringLiteral("/product 下一页"),
        .start = QStringLiteral("/product"),
        .press = [] { return scrollToEnd(QStringLiteral("productScroll")); },
    });
    rows.append({
        .name = QStringLiteral("/product/cate 展开"),
        .start = QStringLiteral("/product/cate"),
        .reach = [] { return waitFor(QStringLiteral("categoryCardTap")); },
        .press = [] { return click(QStringLiteral("categoryCardTap")); },
    });
    rows.append({
        .name = QStringLiteral("/product/tag 标签"),
        .start = QStringLiteral("/product/tag"),
        .reach = [] { return waitFor(QStringLiteral("productChip")); },
        .press = [] { return click(QStringLiteral("productChip")); },
    });
    // Both task pages stop a running task from its card.
    rows.append({
        .name = QStringLiteral("/product/publish 停止任务"),
        .start = QStringLiteral("/product/publish"),
        .prepare = addPublishTask,
        .reach = runningTaskShows,
        .press = [] { return click(QStringLiteral("taskCloseButton")) && confirm(); },
        .dialogs = {QStringLiteral("AlertDialog")},
    });
    // Uses the publishing task too: this page shows the same kind of card, and runningTaskShows
    // makes sure that its task has not finished.
    rows.append({
        .name = QStringLiteral("/product/spider 停止任务"),
        .start = QStringLiteral("/product/spider"),
        .prepare = addPublishTask,
        .reach = runningTaskShows,
        .press = [] { return click(QStringLiteral("taskCloseButton")) && confirm(); },
        .dialogs = {QStringLiteral("AlertDialog")},
    });
    rows.append({
        .name = QStringLiteral("/article/code/list 保存"),
        .start = QStringLiteral("/article/code/list"),
        .reach = [] { return waitFor(QStringLiteral("codeTextInput")) && fill(QStringLiteral("codeTextInput"), QStringLiteral("<p>新代码</p>")); },
        .press = [] { return click(QStringLiteral("saveCodeButton")); },
    });
    // The snippet is added to group 1, and the row presses the first visible delete button without
    // looking for that snippet.
    rows.append({
        .name = QStringLiteral("/article/code/list 删除"),
        .start = QStringLiteral("/article/code/list"),
        .prepare = addCode,
        .reach = [] { return waitFor(QStringLiteral("deleteCodeButton")); },
        .press = [] { return click(QStringLiteral("deleteCodeButton")) && confirm(); },
        .dialogs = {QStringLiteral("AlertDialog")},
    });
    return rows;
}

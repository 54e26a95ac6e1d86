#include "action_table.h"
#include "press_steps.h"

#include "common/dialogs/dialog_layer.h"
#include "common/overlay/overlay.h"
#include "common/style/text_label.h"
#include "standin_service.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

using namespace PressSteps;

namespace {

// The visible widgets of that name on top, in the order find() walks them.
QList<QWidget *> shownNamed(const QString &objectName)
{
    // With nothing on top the list stays empty rather than failing. The pointers are not owned
    // here and describe this moment only, so take a new list after any step that may rebuild the
    // screen.
    QList<QWidget *> found;
    if (QWidget *top = onTop()) {
        for (QWidget *widget : top->findChildren<QWidget *>(objectName)) {
            // isVisible() is also true for a widget that is scrolled out of view or covered by
            // another, so a match here need not be reachable by a click.
            if (widget->isVisible())
                found.append(widget);
        }
    }
    return found;
}

// Clicks the last visible widget of that name (the record a row's fixture added last).
bool clickLast(const QString &objectName)
{
    // Three matches give index 2. No match gives -1, which is passed on to clickNth as it is.
    return clickNth(objectName, int(shownNamed(objectName).size()) - 1);
}

// Opens the menu of the index-th visible menu button of that name and clicks its entry.
bool pickFromMenu(const QString &buttonName, int index, const char *actionName)
{
    const QList<QWidget *> buttons = shownNamed(buttonName);
    // Callers compute the index as size - 1, so an empty list arrives as -1. The range check turns
    // that into a null button, and the null is handed down through menu and action to the single
    // warning below. A widget that is not a QToolButton ends the same way.
    auto *button = index >= 0 && index < buttons.size() ? qobject_cast<QToolButton *>(buttons.at(index)) : nullptr;
    QMenu *menu = button ? button->menu() : nullptr;
    QAction *action = menu ? menu->findChild<QAction *>(QLatin1String(actionName)) : nullptr;
    if (!action) {
        qWarning().noquote() << "press steps: no menu entry" << actionName << "on" << buttonName << index;
        return false;
    }
    // popup() returns at once, where exec() would block until the menu closed and the click below
    // could never be sent. The point is the button's lower left corner in global coordinates, as
    // popup() expects.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    if (!QTest::qWaitForWindowExposed(menu))
        return false;
    // actionGeometry() is relative to the menu, and so are the positions QTest takes, so no
    // mapping is needed. The pointer moves onto the entry before it is pressed because QMenu
    // follows the mouse to know its current entry.
    const QPoint at = menu->actionGeometry(action).center();
    QTest::mouseMove(menu, at);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
    // True means only that the menu closed within two seconds. What the entry opens is for the
    // caller to wait for, as both rows that use this do.
    return QTest::qWaitFor([menu] { return !menu->isVisible(); }, 2000);
}

// Scrolls the list of that name to its end, as a person does with the wheel: the next page is
// asked for once its end shows.
bool scrollToEnd(const QString &listName)
{
    // The name may belong to the scroll area itself or to a widget that wraps one; in the second
    // case the first scroll area found inside it is used.
    QWidget *widget = find(listName);
    auto *area = qobject_cast<QAbstractScrollArea *>(widget);
    if (!area && widget)
        area = widget->findChild<QAbstractScrollArea *>();
    if (!area) {
        qWarning().noquote() << "press steps: no list" << listName;
        return false;
    }
    // Settles pending layouts before the range is read, repeatedly because one layout can ask for
    // another. Without it maximum() could still describe the list as it was before its rows were
    // added, and the scroll would stop short of the end.
    for (int i = 0; i < 4; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QScrollBar *bar = area->verticalScrollBar();
    bar->setValue(bar->maximum());
    // One wheel notch downwards (an angle delta of -120). If the bar already stood at its maximum,
    // setValue() changed nothing and emitted no signal, but the viewport still receives this
    // event.
    QWheelEvent wheel(QPointF(10, 10), area->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(area->viewport(), &wheel);
    // True says the gesture was made, not that another page was asked for or arrived.
    return true;
}

// Picks, in the dropdown of that name on top, an entry other than the one named text.
bool chooseOtherThan(const QString &objectName, const QString &text)
{
    // findChild() looks only at descendants, so the name must be that of a widget around the combo
    // box, not of the combo box itself.
    QWidget *widget = find(objectName);
    QComboBox *combo = widget ? widget->findChild<QComboBox *>() : nullptr;
    // Takes the first entry that differs: with entries A, B, C and text A it chooses index 1, with
    // text B index 0. A missing combo box skips the loop and ends in the same warning as a list
    // with no other entry.
    for (int i = 0; combo && i < combo->count(); ++i) {
        if (combo->itemText(i) != text)
            return choose(objectName, i);
    }
    qWarning().noquote() << "press steps: no other entry than" << text << "in" << objectName;
    return false;
}

// The text of the first visible label of that name on top.
QString shownText(const QString &objectName)
{
    // TextLabel is asked directly; any other widget is read through its "text" property. A missing
    // widget and an empty text both give an empty string, so a caller cannot tell them apart.
    QWidget *widget = find(objectName);
    if (const auto *label = qobject_cast<const TextLabel *>(widget))
        return label->text();
    return widget ? widget->property("text").toString() : QString();
}

// Ticks the check box in the index-th visible widget of that name (the kinds of a form share one).
bool tickNth(const QString &objectName, int index)
{
    // index counts visible widgets from zero and must not be negative, as only the upper end is
    // checked here.
    const QList<QWidget *> found = shownNamed(objectName);
    QWidget *widget = index < found.size() ? found.at(index) : nullptr;
    QCheckBox *box = widget ? widget->findChild<QCheckBox *>() : nullptr;
    if (!box || !box->isEnabled()) {
        qWarning().noquote() << "press steps: no check box" << objectName << index;
        return false;
    }
    // A click toggles, so a box that is already ticked is left alone. The click lands half a
    // height in from the left, at (10, 10) for a box 20 pixels high, which is on the indicator in
    // a left-to-right layout; the centre of a wide box could miss both indicator and label.
    if (!box->isChecked())
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->height() / 2, box->height() / 2));
    return box->isChecked();
}

// Once the back-end has answered, taps away the toast that tells the outcome (it covers what is
// pressed next).
bool tapToastAway()
{
    // Dismissing has to wait until the overlay is no longer the busy one, otherwise the request
    // would still be running when the next step starts. A request still busy after ten seconds
    // fails the step.
    if (!QTest::qWaitFor([] { return overlayContent() != OverlayContent::Busy; }, 10000))
        return false;
    // The toast may have gone by itself during the wait, and then there is nothing to dismiss. The
    // last wait covers the time the overlay needs to disappear.
    if (isOverlayShown())
        dismissOverlay();
    return QTest::qWaitFor([] { return !isOverlayShown(); }, 5000);
}

// Waits until nothing covers the window: the screen just opened has its first replies.
bool waitForCalm()
{
    // Unlike tapToastAway() this dismisses nothing: whatever covers the window must leave by
    // itself within ten seconds.
    return QTest::qWaitFor([] { return !isOverlayShown(); }, 10000);
}

// From the websites screen, with its first website ticked, to the batch screen behind the
// action of that name, once the widget of that name shows on it.
bool openBatchScreen(const QString &actionName, const QString &screenName)
{
    // screenName is the object name of a widget on the batch screen, such as "sqlScriptInput", not
    // a route. The tick must come first, because the batch screen works on the ticked websites.
    return tick(QStringLiteral("websiteTickBox")) && click(actionName) && waitFor(screenName) && waitForCalm();
}

// Sends one request to the stand-in as the client would, and returns its reply.
QJsonObject ask(StandinService &standin, const QList<std::pair<QString, QByteArray>> &fields)
{
    // The fields are sent in the order given. A reply that is not a JSON object comes back as an
    // empty object, so callers that read it get empty values instead of an error.
    FormData form;
    for (const auto &[name, value] : fields)
        form.append({name, value});
    return QJsonDocument::fromJson(standin.answer(form)).object();
}

// A name no earlier run of a row has used (the stand-in keeps what each run adds).
QByteArray freshName(const char *stem)
{
    // One counter serves every stem, so calls in a row give "install1", "bulk2", "added3". It
    // lives as long as the process, so names are unique within one run of the program and start
    // again at 1 in the next.
    static int serial = 0;
    return QByteArray(stem) + QByteArray::number(++serial);
}

// Taps the first server tile of the install screen beside its texts: that opens the server's
// add-sites dialog whether or not a choice remembered by an earlier run has ticked it already.
bool tapServerTile()
{
    QWidget *tile = find(QStringLiteral("serverTile"));
    if (!tile) {
        qWarning().noquote() << "press steps: no server tile";
        return false;
    }
    // Four pixels in from the lower right corner: a tile of 200 by 80 is hit at (196, 76).
    QTest::mouseClick(tile, Qt::LeftButton, Qt::NoModifier, QPoint(tile->width() - 4, tile->height() - 4));
    return true;
}

// From the install screen to its confirmation: one website entered for the first server, the
// count beside "安装" taking it, then "安装".
bool reachInstallConfirmation()
{
    if (!tapServerTile() || !waitForDialog("AddSitesDialog") || !waitForCalm()
        || !fill(QStringLiteral("domainInput"), QString::fromUtf8(freshName("install")) + QStringLiteral(".example.com"))
        || !fill(QStringLiteral("titleInput"), QStringLiteral("安装的网站")) || !click(QStringLiteral("submitButton")))
        return false;
    // Both conditions are needed: the dialog can be gone before the count is updated. The text is
    // compared whole, so the count must be exactly one; a second website on the screen would make
    // this wait run out and fail.
    const bool counted = QTest::qWaitFor(
        [] { return !topDialog() && shownText(QStringLiteral("installCount")) == QStringLiteral("(即将安装 1 个网站)"); }, 10000);
    if (!counted) {
        qWarning().noquote() << "press steps: the install screen counts" << shownText(QStringLiteral("installCount"));
        return false;
    }
    // The toast goes first because it would cover the install button.
    return tapToastAway() && click(QStringLiteral("installButton")) && waitForDialog("InstallConfirmDialog");
}

} // namespace

// The initializers are designated, so a row's members must keep the order in which ActionRow
// declares them; those left out take their defaults. Where dialogs is given, it names dialogs that
// the row's own reach opens, though not necessarily all of them.
QList<ActionRow> siteBuildingAndCodeActions()
{
    QList<ActionRow> rows;

    // Site groups.
    rows.append({
        .name = QStringLiteral("/site/web_group 新增分组"),
        .start = QStringLiteral("/site/web_group"),
        .reach = [] { return click(QStringLiteral("addGroupButton")) && waitForDialog("AlertDialog")
                             && fill(QStringLiteral("groupNameInput"), QStringLiteral("新的分组")); },
        .press = [] { return confirm(); },
        .dialogs = {QStringLiteral("AlertDialog")},
    });
    rows.append({
        .name = QStringLiteral("/site/web_group 编辑"),
        .start = QStringLiteral("/site/web_group"),
        .prepare = [](StandinService &standin) {
            // The group is added through the service, not the screen, so the row has one of its
            // own to rename. reach then takes the last menu button, which relies on new groups
            // being listed last.
            ask(standin, {{QStringLiteral("method"), "web.group.add"}, {QStringLiteral("name"), freshName("改名分组")}});
        },
        .reach = [] {
            // The count is taken when reach runs, not when the table is built, so it includes the
            // group seeded above. With four menu buttons the index is 3. The new name is fresh as
            // well and so differs from every name used before.
            return pickFromMenu(QStringLiteral("siteGroupMenuButton"), int(shownNamed(QStringLiteral("siteGroupMenuButton")).size()) - 1,
                                "editAction")
                   && waitForDialog("AlertDialog") && fill(QStringLiteral("groupNameInput"), QString::fromUtf8(freshName("新名字")));
        },
        .press = [] { return confirm(); },
    });
    rows.append({
        .name = QStringLiteral("/site/web_group 删除"),
        .start = QStringLiteral("/site/web_group"),
        .prepare = [](StandinService &standin) {
            ask(standin, {{QStringLiteral("method"), "web.group.add"}, {QStringLiteral("name"), freshName("待删分组")}});
        },
        .reach = [] {
            // The deletion asks for a phrase to be typed. Filling it belongs to reach, so that the
            // press is the deletion alone.
            return pickFromMenu(QStringLiteral("siteGroupMenuButton"), int(shownNamed(QStringLiteral("siteGroupMenuButton")).size()) - 1,
                                "deleteAction")
                   && waitFor(QStringLiteral("confirmDeleteInput"))
                   && fill(QStringLiteral("confirmDeleteInput"), QStringLiteral("确认删除"));
        },
        .press = [] { return click(QStringLiteral("deleteButton")); },
    });

    // Websites.
    rows.append({
        .name = QStringLiteral("/site/web 加载更多"),
        .start = QStringLiteral("/site/web"),
        .press = [] { return scrollToEnd(QStringLiteral("websiteList")); },
        .method = QStringLiteral("web.search"),
        .fields = {QStringLiteral("page=2")},
    });
    rows.append({
        .name = QStringLiteral("/site/web 修改网站分组"),
        .start = QStringLiteral("/site/web"),
        .reach = [] {
            // Read before the dialog opens, since the lookup searches what is on top and would
            // then search the dialog. Choosing a different group makes the submission a real
            // change.
            const QString current = shownText(QStringLiteral("websiteGroup"));
            return clickNth(QStringLiteral("groupEditButton"), 0) && waitForDialog("WebsiteGroupDialog")
                   && chooseOtherThan(QStringLiteral("groupSelect"), current);
        },
        .press = [] { return click(QStringLiteral("submitButton")); },
        .dialogs = {QStringLiteral("WebsiteGroupDialog")},
    });
    // Here the click on the SSL action is itself the press. The next row makes the same click part
    // of its reach and presses a button in the dialog that follows.
    rows.append({
        .name = QStringLiteral("/site/web SSL"),
        .start = QStringLiteral("/site/web"),
        .press = [] { return clickNth(QStringLiteral("sslAction"), 0); },
    });
    rows.append({
        .name = QStringLiteral("/site/web SSL 申请证书"),
        .start = QStringLiteral("/site/web"),
        .reach = [] { return clickNth(QStringLiteral("sslAction"), 0) && waitForDialog("HttpsChoiceDialog"); },
        .press = [] { return click(QStringLiteral("sslLetsEncryptButton")); },
        .dialogs = {QStringLiteral("HttpsChoiceDialog")},
    });
    // Two confirmations follow each other: confirm() answers the first, and only then does the
    // field for the typed phrase appear.
    rows.append({
        .name = QStringLiteral("/site/web 删除"),
        .start = QStringLiteral("/site/web"),
        .reach = [] {
            // The last website shown: the ones the other rows act on stay.
            return clickLast(QStringLiteral("websiteTickBox")) && click(QStringLiteral("batchDelete")) && confirm()
                   && waitFor(QStringLiteral("confirmDeleteInput"))
                   && fill(QStringLiteral("confirmDeleteInput"), QStringLiteral("确认删除"));
        },
        .press = [] { return click(QStringLiteral("deleteButton")); },
    });

    // A website's files.
    rows.append({
        .name = QStringLiteral("/site/web_detail (site) 刷新"),
        .start = QStringLiteral("/site/web_detail (site)"),
        .press = [] { return click(QStringLiteral("refreshButton")); },
    });
    // Batch scripts: the websites screen's batch bar opens their screens with a website ticked
    // (opened alone, they only ask for one).
    rows.append({
        .name = QStringLiteral("/site/web 执行SQL 运行"),
        .start = QStringLiteral("/site/web"),
        .reach = [] {
            // The script field serves both as the sign that the batch screen has opened and as the
            // field to fill. Running raises an AlertDialog, so the press is the answer to it.
            return openBatchScreen(QStringLiteral("batchSql"), QStringLiteral("sqlScriptInput")) && fill(QStringLiteral("sqlScriptInput"), QStringLiteral("UPDATE wp_options SET option_value = 'a';"))
                   && click(QStringLiteral("runButton")) && waitForDialog("AlertDialog");
        },
        .press = [] { return confirm(); },
        .routes = {QStringLiteral("/site/web_run_sql")},
    });
    rows.append({
        .name = QStringLiteral("/site/web 执行SQL 下载模板"),
        .start = QStringLiteral("/site/web"),
        .reach = [] { return openBatchScreen(QStringLiteral("batchSql"), QStringLiteral("sqlScriptInput")); },
        .press = [] { return click(QStringLiteral("sqlTemplateLink")); },
        .routes = {QStringLiteral("/site/web_run_sql")},
    });
    // This row waits for the drop area instead of the script field, because that is the widget its
    // press needs.
    rows.append({
        .name = QStringLiteral("/site/web 执行SQL Excel"),
        .start = QStringLiteral("/site/web"),
        .reach = [] { return openBatchScreen(QStringLiteral("batchSql"), QStringLiteral("sqlDropArea")); },
        .press = [] {
            // The content only begins like a zip container and is no real workbook. The space
            // after \x04 matters: a hex escape takes in every hex digit that follows it, so a text
            // starting with a letter from a to f would change the byte.
            return dropOn(QStringLiteral("sqlDropArea"),
                          fixtureFile(QStringLiteral("批量SQL.xlsx"), QByteArrayLiteral("PK\x03\x04 not read by the client")));
        },
        .routes = {QStringLiteral("/site/web_run_sql")},
    });
    rows.append({
        .name = QStringLiteral("/site/web 设置TDK 运行"),
        .start = QStringLiteral("/site/web"),
        .reach = [] {
            // One line describes one website, its parts separated by "||": domain, title,
            // subtitle, keywords and description.
            return openBatchScreen(QStringLiteral("batchTdk"), QStringLiteral("tdkInput")) && fill(QStringLiteral("tdkInput"), QStringLiteral("www.example.com||网站标题||网站副标题||网站关键词||网站描述"))
                   && click(QStringLiteral("runButton")) && waitForDialog("AlertDialog");
        },
        .press = [] { return confirm(); },
        .routes = {QStringLiteral("/site/web_run_tdk")},
    });

    // Packages.
    rows.append({
        .name = QStringLiteral("/app_list 分类"),
        .start = QStringLiteral("/app_list"),
        .press = [] { return tick(QStringLiteral("categoryBox")); },
    });
    rows.append({
        .name = QStringLiteral("/app_list 加载更多"),
        .start = QStringLiteral("/app_list"),
        .press = [] { return scrollToEnd(QStringLiteral("catalogScroll")); },
    });
    // AI building: "生成" lists the site rows for building; the screen's building tick sends them.
    rows.append({
        .name = QStringLiteral("/ai_build (rows) 生成"),
        .start = QStringLiteral("/ai_build (rows)"),
        .reach = [] { return fill(QStringLiteral("instructionInput"), QStringLiteral("生成一个旅游网站，首页介绍景点")); },
        .press = [] { return click(QStringLiteral("generateButton")); },
    });
    rows.append({
        .name = QStringLiteral("/app_group 添加分组"),
        .start = QStringLiteral("/app_group"),
        .reach = [] {
            // The group gets a fresh name and one ticked package before it is submitted.
            return click(QStringLiteral("addGroupTile")) && waitForDialog("PackageGroupDialog")
                   && fill(QStringLiteral("groupNameInput"), QString::fromUtf8(freshName("站包分组")))
                   && tick(QStringLiteral("groupPackageBox"));
        },
        .press = [] { return click(QStringLiteral("submitButton")); },
        .dialogs = {QStringLiteral("PackageGroupDialog")},
    });
    rows.append({
        .name = QStringLiteral("/app_group 修改分组"),
        .start = QStringLiteral("/app_group"),
        .press = [] { return clickNth(QStringLiteral("editGroupButton"), 0); },
    });
    // Goes one step further than the row before, from the opened dialog to its submission. It
    // renames the first group, while the deleting row below works on the last, so the two keep out
    // of each other's way.
    rows.append({
        .name = QStringLiteral("/app_group 修改分组 提交"),
        .start = QStringLiteral("/app_group"),
        .reach = [] {
            return clickNth(QStringLiteral("editGroupButton"), 0) && waitForDialog("PackageGroupDialog")
                   && fill(QStringLiteral("groupNameInput"), QString::fromUtf8(freshName("改名站包分组")));
        },
        .press = [] { return click(QStringLiteral("submitButton")); },
    });
    rows.append({
        .name = QStringLiteral("/app_group 修改分组 删除"),
        .start = QStringLiteral("/app_group"),
        .prepare = [](StandinService &standin) {
            // The group to be deleted is saved with a package in it, so the checksum of the first
            // local package is looked up first. If the list were empty, first() would give an
            // undefined value and md5 would end up empty.
            const QJsonObject local = ask(standin, {{QStringLiteral("method"), "app.pack.search"}});
            const QByteArray md5 = local.value(QStringLiteral("app_pack_list")).toArray().first().toObject()
                                       .value(QStringLiteral("md5")).toString().toUtf8();
            ask(standin, {{QStringLiteral("method"), "app.group.save"}, {QStringLiteral("name"), freshName("待删站包分组")},
                          {QStringLiteral("md5s"), md5}});
        },
        .reach = [] {
            // Takes the last edit button, which is the group just seeded as long as new groups are
            // listed last. Deleting raises an AlertDialog, and answering it is the press.
            return clickLast(QStringLiteral("editGroupButton")) && waitForDialog("PackageGroupDialog")
                   && click(QStringLiteral("deleteButton")) && waitForDialog("AlertDialog");
        },
        .press = [] { return confirm(); },
    });

    // Installing a package.
    rows.append({
        .name = QStringLiteral("/install (package, server) 确认安装"),
        .start = QStringLiteral("/install (package, server)"),
        .reach = [] {
            // Continues from the open confirmation dialog. The appearance of adminUserInput shows
            // that the next step is up; all three administrator fields are filled before confirm()
            // sends them.
            return reachInstallConfirmation() && click(QStringLiteral("confirmInstallButton"))
                   && waitFor(QStringLiteral("adminUserInput")) && fill(QStringLiteral("adminUserInput"), QStringLiteral("admin"))
                   && fill(QStringLiteral("adminPasswordInput"), QStringLiteral("Passw0rd!2026"))
                   && fill(QStringLiteral("adminEmailInput"), QStringLiteral("admin@example.com"));
        },
        .press = [] { return confirm(); },
        .dialogs = {QStringLiteral("AddSitesDialog"), QStringLiteral("InstallConfirmDialog"), QStringLiteral("AlertDialog")},
    });
    // The helper already has the signature reach needs, so it is passed as it is. The row stops at
    // the confirmation dialog and installs nothing.
    rows.append({
        .name = QStringLiteral("/install (package, server) Cloudflare"),
        .start = QStringLiteral("/install (package, server)"),
        .reach = reachInstallConfirmation,
        .press = [] { return click(QStringLiteral("sslCloudflareBox")); },
        .dialogs = {QStringLiteral("InstallConfirmDialog")},
    });

    // The code library.
    rows.append({
        .name = QStringLiteral("/code 创建分组"),
        .start = QStringLiteral("/code"),
        .reach = [] {
            return click(QStringLiteral("addGroupButton")) && waitForDialog("CodeGroupDialog")
                   && fill(QStringLiteral("groupNameInput"), QString::fromUtf8(freshName("代码分组")));
        },
        .press = [] { return click(QStringLiteral("submitButton")); },
        .dialogs = {QStringLiteral("CodeGroupDialog")},
    });
    rows.append({
        .name = QStringLiteral("/code 修改分组 删除"),
        .start = QStringLiteral("/code"),
        .prepare = [](StandinService &standin) {
            ask(standin, {{QStringLiteral("method"), "code.group.save"}, {QStringLiteral("name"), freshName("待删代码分组")}});
        },
        .reach = [] {
            // deleteButton is clicked twice, here and in press. The wait for confirmDeleteInput
            // between the two makes sure the second click meets the confirmation and not the group
            // dialog again.
            return clickLast(QStringLiteral("editGroupButton")) && waitForDialog("CodeGroupDialog")
                   && click(QStringLiteral("deleteButton")) && waitFor(QStringLiteral("confirmDeleteInput"))
                   && fill(QStringLiteral("confirmDeleteInput"), QStringLiteral("确认删除"));
        },
        .press = [] { return click(QStringLiteral("deleteButton")); },
    });
    rows.append({
        .name = QStringLiteral("/code 分组 插入代码"),
        .start = QStringLiteral("/code"),
        .reach = [] {
            // Tapping the group leads to its codes. The wait for calm follows because an overlay
            // could still cover the add button when it first shows.
            return clickNth(QStringLiteral("codeGroupTap"), 0) && waitFor(QStringLiteral("addCodeButton")) && waitForCalm()
                   && click(QStringLiteral("addCodeButton")) && waitForDialog("CodeAddDialog")
                   && fill(QStringLiteral("codeInput"), QStringLiteral("<script>var a = 1;</script>"));
        },
        .press = [] { return click(QStringLiteral("submitButton")); },
        .dialogs = {QStringLiteral("CodeAddDialog")},
    });

    // Ad codes and links.
    // A code of the kind that needs no picture: its own script.
    const auto reachCustomCode = [] {
        // Index 3 is the fourth of the boxes that share the name kindBox. The kind is ticked
        // before the script is filled in, as the script belongs to that kind.
        return tickNth(QStringLiteral("kindBox"), 3) && fill(QStringLiteral("scriptInput"), QStringLiteral("var hostile = 1;"));
    };
    rows.append({
        .name = QStringLiteral("/code/web 搜索"),
        .start = QStringLiteral("/code/web"),
        .reach = [] { return fill(QStringLiteral("searchInput"), QStringLiteral("广告")); },
        .press = [] { return click(QStringLiteral("searchButton")); },
    });
    rows.append({
        .name = QStringLiteral("/code/web_detail 保存"),
        .start = QStringLiteral("/code/web_detail"),
        .reach = reachCustomCode,
        .press = [] { return click(QStringLiteral("saveButton")); },
    });
    // reachCustomCode is captured by value because the row outlives this function; a reference to
    // the local would dangle by the time reach is called.
    rows.append({
        .name = QStringLiteral("/code/web_detail 删除"),
        .start = QStringLiteral("/code/web_detail"),
        // The code this row saved first: the codes the other rows show stay.
        .reach = [reachCustomCode] {
            // Saves first, waits for the delete button, then clears the toast that would cover it.
            // The click raises an AlertDialog, which the press answers.
            return reachCustomCode() && click(QStringLiteral("saveButton")) && waitFor(QStringLiteral("deleteButton")) && tapToastAway()
                   && click(QStringLiteral("deleteButton")) && waitForDialog("AlertDialog");
        },
        .press = [] { return confirm(); },
    });
    rows.append({
        .name = QStringLiteral("/code/link 搜索"),
        .start = QStringLiteral("/code/link"),
        .reach = [] { return fill(QStringLiteral("searchInput"), QStringLiteral("链接")); },
        .press = [] { return click(QStringLiteral("searchButton")); },
    });
    rows.append({
        .name = QStringLiteral("/code/link_detail 保存"),
        .start = QStringLiteral("/code/link_detail"),
        .reach = [] {
            return fill(QStringLiteral("keywordInput"), QStringLiteral("旅游"))
                   && fill(QStringLiteral("hrefInput"), QStringLiteral("https://travel.example.com/"));
        },
        .press = [] { return click(QStringLiteral("saveButton")); },
    });

    // The dialogs of these parts that other screens open.
    rows.append({
        .name = QStringLiteral("dialog:addSitesDialog 批量输入 提交"),
        .start = QStringLiteral("dialog:addSitesDialog"),
        // The rows typed in bulk come back to the sites dialog; the first one is then edited.
        .reach = [] {
            // A bulk line has the form "domain|title", for example "bulk4.example.com|批量网站". Both
            // dialogs have a submitButton: the click here closes the bulk one, and waiting for
            // AddSitesDialog ensures that the press reaches the other.
            return click(QStringLiteral("bulkInputLink")) && waitForDialog("BulkSitesDialog")
                   && fill(QStringLiteral("bulkTextInput"), QString::fromUtf8(freshName("bulk")) + QStringLiteral(".example.com|批量网站"))
                   && click(QStringLiteral("submitButton")) && waitForDialog("AddSitesDialog")
                   && fill(QStringLiteral("domainInput"), QString::fromUtf8(freshName("added")) + QStringLiteral(".example.com"))
                   && fill(QStringLiteral("titleInput"), QStringLiteral("新网站"));
        },
        .press = [] { return click(QStringLiteral("submitButton")); },
        .dialogs = {QStringLiteral("BulkSitesDialog")},
    });
    rows.append({
        .name = QStringLiteral("dialog:editSiteDialog 提交"),
        .start = QStringLiteral("dialog:editSiteDialog"),
        .reach = [] { return fill(QStringLiteral("titleInput"), QStringLiteral("改过的标题")); },
        .press = [] { return click(QStringLiteral("submitButton")); },
    });
    rows.append({
        .name = QStringLiteral("dialog:siteAdminDialog 重置"),
        .start = QStringLiteral("dialog:siteAdminDialog"),
        .reach = [] {
            return fill(QStringLiteral("usernameInput"), QStringLiteral("admin"))
                   && fill(QStringLiteral("passwordInput"), QStringLiteral("Passw0rd!2026"));
        },
        .press = [] { return click(QStringLiteral("resetButton")); },
    });
    rows.append({
        .name = QStringLiteral("dialog:importSitesDialog 服务器"),
        .start = QStringLiteral("dialog:importSitesDialog"),
        .press = [] { return clickNth(QStringLiteral("serverEntryTap"), 0); },
    });
    rows.append({
        .name = QStringLiteral("dialog:importSitesDialog 导入"),
        .start = QStringLiteral("dialog:importSitesDialog"),
        .reach = [] {
            // The import buttons appear only after a server has been tapped, hence the wait before
            // the first one is clicked. Importing asks for confirmation, and that answer is the
            // press.
            return clickNth(QStringLiteral("serverEntryTap"), 0) && waitFor(QStringLiteral("importSiteButton")) && clickNth(QStringLiteral("importSiteButton"), 0)
                   && waitForDialog("AlertDialog");
        },
        .press = [] { return confirm(); },
    });
    rows.append({
        .name = QStringLiteral("dialog:exportPackageDialog 提交"),
        .start = QStringLiteral("dialog:exportPackageDialog"),
        .reach = [] {
            return fill(QStringLiteral("packageNameInput"), QStringLiteral("导出的站包"))
                   && fill(QStringLiteral("versionInput"), QStringLiteral("1.0.0"))
                   && fill(QStringLiteral("descInput"), QStringLiteral("一个站包"));
        },
        .press = [] { return click(QStringLiteral("submitButton")); },
    });
    return rows;
}

// The page frame in the real main window: header, back button and bottom bar by the fields a
// screen gives, the gaps between the header's widgets on the screens, the side menu by configuration and selection, the title strip's window
// controls, and the side menu's foot (version tag, sign-out, first administrator, logo).
#include "frame/screen_test_support.h"
#include "support/quiet_screen.h"

#include "account/menu_model.h"
#include "base/backend_link.h"
#include "frame/drag_strip.h"
#include "frame/first_admin_dialog.h"
#include "frame/menu_logo.h"
#include "frame/page_frame.h"
#include "frame/side_menu.h"
#include "frame/title_bar.h"
#include "frame/version_tag.h"
#include "common/dialogs/alert_dialog.h"
#include "common/forms/header_search.h"
#include "common/overlay/overlay_controller.h"
#include "common/style/text_label.h"
#include "base/session_token.h"

#include <QApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ScreenTest;

namespace {
// Every test that opens this route calls installFramedRoute() first. The JSON arguments given on
// opening decide the shape of the frame, so one screen class serves the header, gap and bottom bar
// tests.
const QString kFrameRoute = QStringLiteral("/test/frame");

// A screen that builds its frame from its arguments: title, actions (a count; with gap, a
// headerGap of that width after the first), hide_back, bottom_bar, padding_bottom, back_result.
class FramedScreen final : public QWidget
{
public:
    // Missing keys need no check where an empty value is the right default: QJsonValue turns them
    // into an empty title, 0 actions and false. Opening with {} therefore builds a frame with
    // neither title, actions nor bottom bar, which the "no header" row relies on.
    explicit FramedScreen(const QJsonObject &arguments)
    {
        auto *body = new QWidget;
        body->setObjectName(QStringLiteral("framedBody"));
        PageFrameOptions options;
        options.title = arguments.value("title").toString();
        // The object names count from 0 and are what the tests search for. With actions 2 and gap
        // 20 the list becomes action0, a gap of 20, action1.
        for (int i = 0; i < arguments.value("actions").toInt(); ++i) {
            auto *action = new QToolButton;
            action->setObjectName(QStringLiteral("action%1").arg(i));
            action->setText(QStringLiteral("A%1").arg(i));
            options.actions.append(action);
            // The gap goes in after the first action only, so it always has action0 on its left.
            // With a single action it would be the last item and there would be no right-hand
            // neighbour to measure to.
            if (i == 0 && arguments.contains("gap"))
                options.actions.append(headerGap(arguments.value("gap").toInt()));
        }
        options.hideBackButton = arguments.value("hide_back").toBool();
        if (arguments.value("bottom_bar").toBool()) {
            // Only the height is fixed. The width is left to the frame, since bottomBarWidth()
            // checks that the bar takes the window's width less the side menu and follows a
            // resize.
            options.bottomBar = new QWidget;
            options.bottomBar->setObjectName(QStringLiteral("bottomBar"));
            options.bottomBar->setFixedHeight(50);
        }
        // Asks for the key rather than its value, so that leaving it out keeps PageFrameOptions'
        // own padding, while an explicit 0 would replace it. The same holds for back_result below.
        if (arguments.contains("padding_bottom"))
            options.bodyPadding = QMargins(0, 0, 0, arguments.value("padding_bottom").toInt());
        if (arguments.contains("back_result"))
            options.backResult = arguments.value("back_result");
        // The options are passed on construction, so each field has to be filled in before this
        // line.
        frame = new PageFrame(body, options);
        auto *layout = new QVBoxLayout(this);
        // A layout's default margins come from the style and would push the frame in from the
        // screen's edges. The tests compare exact positions, such as the bar's left edge with the
        // menu's width, and those would no longer match.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(frame);
    }
    // The layout makes the frame a child of this screen, so it is destroyed with the screen. The
    // tests reach it through topFrame() and its findChild() search, which works for the real
    // screens as well.
    PageFrame *frame;
};

void installFramedRoute()
{
    // The factory builds a new FramedScreen from the arguments of the call, so no state passes
    // from one opening to the next.
    RouteRegistry::add(
        {kFrameRoute, RouteArgumentRule::DefaultMap, {}, [](const QJsonObject &arguments) -> QWidget * {
             return new FramedScreen(arguments);
         }});
}

// The first PageFrame anywhere below the current screen, or null when there is no screen or it has
// no frame. The result belongs to that one screen: after a step that changes the screen, call this
// again instead of keeping the old pointer.
PageFrame *topFrame()
{
    QWidget *screen = currentScreen();
    return screen ? screen->findChild<PageFrame *>() : nullptr;
}

// The space between the right edge of the header widget left and the left edge of right.
int headerSpaceBetween(PageFrame *frame, const QString &left, const QString &right)
{
    // Each step tolerates a missing part, because headerGaps() calls this repeatedly while the
    // screen may still be settling. Anything absent or hidden gives -1, which no expected gap
    // equals, so the polling goes on.
    QWidget *row = frame && frame->header() ? frame->header()->findChild<QWidget *>("pageHeaderRow") : nullptr;
    QWidget *leftWidget = row ? visible<QWidget>(row, left) : nullptr;
    QWidget *rightWidget = row ? visible<QWidget>(row, right) : nullptr;
    if (!leftWidget || !rightWidget)
        return -1;
    // Both edges are mapped into the row, so the widgets may sit in different nested parents. A
    // left widget at x 500 and 200 wide ends at 700; with the right one starting at 740 the result
    // is 40. Overlapping widgets give a negative number.
    return rightWidget->mapTo(row, QPoint(0, 0)).x() - leftWidget->mapTo(row, QPoint(leftWidget->width(), 0)).x();
}

// Names of the rail's visible destinations in findChildren() order, which is the order the
// expected lists are written in. Hidden buttons are left out, so a section that is switched off
// passes whether its button is hidden or was never created.
QStringList railNames(PageFrame *frame)
{
    QStringList names;
    const QList<QToolButton *> buttons = frame->sideMenu()->findChildren<QToolButton *>("railDestination");
    for (QToolButton *button : buttons) {
        if (button->isVisible())
            names.append(button->text());
    }
    return names;
}

// Text of the first visible destination whose "marked" property is true. An empty string means
// that none is marked, which is the expected result in the settings section.
QString markedRail(PageFrame *frame)
{
    const QList<QToolButton *> buttons = frame->sideMenu()->findChildren<QToolButton *>("railDestination");
    for (QToolButton *button : buttons) {
        if (button->isVisible() && button->property("marked").toBool())
            return button->text();
    }
    return {};
}

// Finds a destination by its visible text, or returns null. click() uses its widget without a
// check, so ask only for a section that the current configuration shows.
QToolButton *railButton(PageFrame *frame, const QString &name)
{
    const QList<QToolButton *> buttons = frame->sideMenu()->findChildren<QToolButton *>("railDestination");
    for (QToolButton *button : buttons) {
        if (button->isVisible() && button->text() == name)
            return button;
    }
    return nullptr;
}

// Texts of the sub-panel's visible entries, empty when there is no panel. When selected is given,
// it receives the text of the selected entry and is left untouched if there is none, so callers
// pass in an empty string.
QStringList subEntries(PageFrame *frame, QString *selected = nullptr)
{
    QStringList names;
    const QList<QToolButton *> buttons = frame->sideMenu()->findChildren<QToolButton *>("subEntry");
    for (QToolButton *button : buttons) {
        if (!button->isVisible())
            continue;
        names.append(button->text());
        if (selected && button->property("selected").toBool())
            *selected = button->text();
    }
    return names;
}

// Both section flags are on, which gives the longest rail: start, websites, library and products.
// With this configuration menuIndex 2 is the library and 3 the products.
QJsonObject fullConfig()
{
    return {{"site_url", "https://brivello.example.com"},
            {"open_article", true},
            {"open_product", true},
            {"show_version", true}};
}

// Puts the signed-in state straight into the globals, with no sign-in request. It waits for the
// token to be kept before going on, then stores the session key, without which menu taps are
// ignored, and the administrator, whose name the sign-out question shows.
void signInLocally(const QJsonObject &admin = {{"id", 3}, {"username", "boss"}})
{
    QCoro::waitFor(keepSessionToken("tok-kept"));
    globals().storeSessionKey(ScreenTest::sessionKey);
    globals().setAdminInfo(admin);
}
} // namespace

// Qt Test runs the private slots in order, and a test with a _data() partner once for each of its
// rows. Every test builds its own ShellFixture and checks ready() before touching a screen. What
// the screens share is held in globals(), so tests set up that state before opening the screen
// that reads it.
class TestPageFrame final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void headerAndBackButton_data();
    void headerAndBackButton();
    void headerGaps_data();
    void headerGaps();
    void bottomBarWidth_data();
    void bottomBarWidth();
    void sideMenuBySection_data();
    void sideMenuBySection();
    void sectionTaps();
    void rebuildsWhenGlobalsChange();
    void titleStripMovesTheWindow();
    void titleStripWindowButtons();
    void versionTag();
    void signOut();
    void firstAdministrator_data();
    void firstAdministrator();
    void logo();
};

// Qt Test calls this before each test function and each data row. The tests write these indexes
// directly, and bottomBarWidth(), for one, sets -1 in its last row, so without the reset a test
// that sets no index could start in another test's section.
void TestPageFrame::init()
{
    globals().menuIndex = 0;
    globals().menuSubIndex = 0;
}

// The first three columns are the set-up, the last three the expectation. Only section 0 has the
// round button; sections 1 and -1 have the plain one. Where back is false the test returns before
// looking at the shape, so round has no effect in those rows.
void TestPageFrame::headerAndBackButton_data()
{
    QTest::addColumn<QJsonObject>("arguments");
    QTest::addColumn<int>("menuIndex");
    QTest::addColumn<bool>("pushed");
    QTest::addColumn<bool>("header");
    QTest::addColumn<bool>("back");
    QTest::addColumn<bool>("round");

    QTest::newRow("title, start section, pushed: round back button")
        << QJsonObject{{"title", "网站分组"}} << 0 << true << true << true << true;
    QTest::newRow("actions only, websites section: plain back button")
        << QJsonObject{{"actions", 2}} << 1 << true << true << true << false;
    QTest::newRow("no title, no actions: no header") << QJsonObject{} << 1 << true << false << true << false;
    QTest::newRow("the only screen: no back button")
        << QJsonObject{{"title", "首页"}} << 0 << false << true << false << true;
    QTest::newRow("hide_back_button even when it could close")
        << QJsonObject{{"title", "全部网站"}, {"hide_back", true}} << 1 << true << true << false << false;
    QTest::newRow("settings (-1): plain back button")
        << QJsonObject{{"title", "用户"}} << -1 << true << true << true << false;
}

void TestPageFrame::headerAndBackButton()
{
    QFETCH(QJsonObject, arguments);
    QFETCH(int, menuIndex);
    QFETCH(bool, pushed);
    QFETCH(bool, header);
    QFETCH(bool, back);
    QFETCH(bool, round);

    ShellFixture shell;
    QVERIFY(shell.ready());
    installFramedRoute();
    // Set before the screen is opened, because the shape of the back button depends on the
    // section.
    globals().menuIndex = menuIndex;
    // A copy, so that arguments still holds just the row's own values for the title and action
    // checks further down.
    QJsonObject withResult = arguments;
    withResult.insert("back_result", QJsonObject{{"saved", true}});
    std::shared_ptr<Outcome<QJsonValue>> closed;
    // Opening puts the screen above the home screen, and start() keeps the outcome that arrives
    // when it closes. Resetting makes it the only screen, and closed stays null. A row that
    // expects a back button must therefore have pushed set, since the end of the test reads
    // closed.
    if (pushed)
        closed = start(openRoute(kFrameRoute, withResult));
    else
        resetToRoute(kFrameRoute, withResult);

    PageFrame *frame = topFrame();
    QVERIFY(frame);
    QCOMPARE(frame->header() != nullptr, header);
    QTRY_COMPARE(frame->backButton()->isVisible(), back);
    if (header) {
        QCOMPARE(frame->titleLabel()->text(), arguments.value("title").toString());
        // 25 under the title strip, the 50-high row, 10 of space and the 2-high divider.
        QTRY_COMPARE(frame->header()->height(), 87);
        auto *row = frame->header()->findChild<DragStrip *>("headerDragStrip");
        QCOMPARE(row->height(), 50);
        for (int i = 0; i < arguments.value("actions").toInt(); ++i)
            QVERIFY(visible<QToolButton>(row, QStringLiteral("action%1").arg(i)));
        // The title starts after the back button's 60-wide space when the button shows.
        const int titleLeft = frame->titleLabel()->mapTo(frame->header(), QPoint(0, 0)).x();
        QVERIFY2(back ? titleLeft >= 60 : titleLeft < 60, qPrintable(QString::number(titleLeft)));
    } else {
        // Without a header the body begins at the frame's very top. The back button is shown in
        // this row too, yet no height is reserved for it above the body.
        QCOMPARE(frame->findChild<QWidget *>("framedBody")->mapTo(frame, QPoint(0, 0)).y(), 0);
    }
    if (!back)
        return;
    QCOMPARE(frame->backButton()->property("round").toBool(), round);
    QCOMPARE(frame->backButton()->size(), round ? QSize(47, 47) : QSize(60, 60));
    click(frame->backButton());
    // Closing by the back button completes the pending openRoute(), and its value is the frame's
    // backResult. This shows that the option travels from the screen's arguments to whoever opened
    // the screen.
    QTRY_VERIFY(closed->done);
    QCOMPARE(closed->value, QJsonValue(QJsonObject{{"saved", true}}));
    QCOMPARE(currentRouteName(), QStringLiteral("/"));
}

// Each row names two header widgets by object name and the free pixels expected between them. The
// first rows measure headerGap() alone on the test screen; the others open real screens, so a gap
// changed in one of those shows up here under that screen's name.
void TestPageFrame::headerGaps_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QJsonObject>("arguments");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("gap");

    // headerGap(n) leaves n between its neighbours, the row's spacing included.
    for (int width : {20, 40, 55})
        QTest::addRow("headerGap(%d)", width) << kFrameRoute << QJsonObject{{"actions", 2}, {"gap", width}} << "action0"
                                              << "action1" << width;
    // The search box and the button 40 further right.
    const QJsonObject album{{"album", QJsonObject{{"id", 3}, {"name", "风景"}}}};
    // This screen and the album one above show the contents of a single record, so they are opened
    // with that record's id and name. The list screens need no arguments.
    const QJsonObject codeGroup{{"group", QJsonObject{{"id", 4}, {"name", "文章底部"}}}};
    QTest::newRow("image albums") << "/image" << QJsonObject() << "headerSearch" << "addAlbumButton" << 40;
    QTest::newRow("an album's images") << "/article/image/list" << album << "headerSearch" << "importImagesButton" << 40;
    QTest::newRow("code groups") << "/code" << QJsonObject() << "headerSearch" << "addGroupButton" << 40;
    QTest::newRow("a group's codes") << "/article/code/list" << codeGroup << "headerSearch" << "addCodeButton" << 40;
    QTest::newRow("ad codes") << "/code/web" << QJsonObject() << "headerSearch" << "addButton" << 40;
    QTest::newRow("link groups") << "/code/link" << QJsonObject() << "headerSearch" << "addButton" << 40;
    // The keyword screens keep the gap they had.
    const QJsonObject keywordGroup{{"group", QJsonObject{{"id", 5}, {"name", "行业词"}}}};
    QTest::newRow("keyword libraries") << "/keyword" << QJsonObject() << "headerSearch" << "addGroupButton" << 50;
    QTest::newRow("a library's keywords")
        << "/article/keyword/list" << keywordGroup << "headerSearch" << "addKeywordsButton" << 50;
}

void TestPageFrame::headerGaps()
{
    QFETCH(QString, route);
    QFETCH(QJsonObject, arguments);
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(int, gap);

    ShellFixture shell;
    QVERIFY(shell.ready());
    installFramedRoute();
    resetToRoute(route, arguments);
    // Waits for the frame first, since an invisible header would only give -1. The comparison
    // after it is retried as well, because a header can be visible before its layout has reached
    // the final positions.
    QTRY_VERIFY(topFrame() && topFrame()->isVisible());
    QTRY_COMPARE(headerSpaceBetween(topFrame(), left, right), gap);
}

// The rail alone is 70 wide, and the sub-panel adds 180 to make 250. Index -1 selects the
// settings, which have a sub-panel too, so the bar has to start at the same place as in the
// websites section.
void TestPageFrame::bottomBarWidth_data()
{
    QTest::addColumn<int>("menuIndex");
    QTest::addColumn<int>("menuWidth");
    QTest::newRow("start: no sub-panel") << 0 << 70;
    QTest::newRow("websites: sub-panel") << 1 << 250;
    QTest::newRow("settings counted from the end") << -1 << 250;
}

void TestPageFrame::bottomBarWidth()
{
    QFETCH(int, menuIndex);
    QFETCH(int, menuWidth);

    ShellFixture shell;
    QVERIFY(shell.ready());
    installFramedRoute();
    globals().menuIndex = menuIndex;
    // The bar is 50 high and the padding 55, so 5 pixels stay free between the end of the body and
    // the top of the bar. In an 800-high window the body ends at 745 and the bar starts at 750.
    resetToRoute(kFrameRoute, QJsonObject{{"title", "批量"}, {"bottom_bar", true}, {"padding_bottom", 55}});
    PageFrame *frame = topFrame();
    QTRY_VERIFY(frame && frame->isVisible());
    QCOMPARE(frame->sideMenu()->width(), menuWidth);
    auto *bar = frame->findChild<QWidget *>("bottomBar");
    QVERIFY(bar);
    QTRY_COMPARE(bar->width(), shell.window().width() - menuWidth);
    // Pinned to the bottom; the body leaves its 55 free.
    const QRect barInWindow(bar->mapTo(&shell.window(), QPoint(0, 0)), bar->size());
    // QRect::bottom() is the last row inside the rectangle, hence the -1: 799 in an 800-high
    // window. The body's check below maps the point just past its last row and so needs no
    // correction.
    QCOMPARE(barInWindow.bottom(), shell.window().height() - 1);
    QCOMPARE(barInWindow.left(), menuWidth);
    auto *body = frame->findChild<QWidget *>("framedBody");
    QCOMPARE(body->mapTo(&shell.window(), QPoint(0, body->height())).y(), shell.window().height() - 55);

    // The window grows: the bar follows.
    shell.window().resize(1200, 800);
    // Retried because the new size reaches the bar through later events. The expected widths are
    // 1130 beside the bare rail and 950 beside the sub-panel.
    QTRY_COMPARE(bar->width(), 1200 - menuWidth);
}

// menuIndex counts the destinations the rail actually shows, and menuSubIndex counts the panel's
// entries, both from 0. In the websites row, index 1 with sub-index 2 selects the third entry. An
// empty panelTitle and entries mean that no sub-panel is expected.
void TestPageFrame::sideMenuBySection_data()
{
    QTest::addColumn<QJsonObject>("config");
    QTest::addColumn<int>("menuIndex");
    QTest::addColumn<int>("menuSubIndex");
    QTest::addColumn<QStringList>("rail");
    QTest::addColumn<QString>("marked");
    QTest::addColumn<QString>("panelTitle");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("selected");

    const QJsonObject full = fullConfig();
    const QStringList allRail{"开始", "网站", "文库", "商品"};
    QTest::newRow("start") << full << 0 << 0 << allRail << "开始"
                           << "" << QStringList() << "";
    QTest::newRow("websites") << full << 1 << 2 << allRail << "网站"
                              << "网站管理" << QStringList{"全部网站",   "网站分组", "服务器",
                                                           "Cloudflare", "广告代码", "内链外链"}
                              << "服务器";
    QTest::newRow("library") << full << 2 << 0 << allRail << "文库"
                             << "文库管理" << QStringList{"全部文章", "关键词库", "分类",    "图库",
                                                          "代码库",   "接口设置", "发布任务"}
                             << "全部文章";
    QTest::newRow("products") << full << 3 << 3 << allRail << "商品"
                              << "商品管理" << QStringList{"全部商品", "分类", "标签", "发布任务"}
                              << "发布任务";
    QTest::newRow("settings") << full << -1 << 0 << allRail << ""
                              << "设置" << QStringList{"用户管理"} << "用户管理";
    // open_product is left out here, not set to false: a missing flag counts as off.
    QTest::newRow("library and products off")
        << QJsonObject{{"open_article", false}} << 0 << 0 << QStringList{"开始", "网站"} << "开始"
        << "" << QStringList() << "";
    // The same index can mean different sections. With the library off, the products move up to
    // index 2, where the full configuration has the library.
    QTest::newRow("products follow websites")
        << QJsonObject{{"open_product", true}} << 2 << 1 << QStringList{"开始", "网站", "商品"} << "商品"
        << "商品管理" << QStringList{"全部商品", "分类", "标签", "发布任务"} << "分类";
}

void TestPageFrame::sideMenuBySection()
{
    QFETCH(QJsonObject, config);
    QFETCH(int, menuIndex);
    QFETCH(int, menuSubIndex);
    QFETCH(QStringList, rail);
    QFETCH(QString, marked);
    QFETCH(QString, panelTitle);
    QFETCH(QStringList, entries);
    QFETCH(QString, selected);

    ShellFixture shell;
    QVERIFY(shell.ready());
    // Configuration, sign-in and indexes are all in place before the route opens, so the menu is
    // right when first built. The checks on its content below compare once, without retrying, and
    // depend on this order.
    globals().setBackendConfig(config);
    signInLocally();
    globals().menuIndex = menuIndex;
    globals().menuSubIndex = menuSubIndex;
    resetToRoute("/site/web", QJsonObject{{"title", "全部网站"}});
    PageFrame *frame = topFrame();
    QTRY_VERIFY(frame && frame->isVisible());

    QCOMPARE(railNames(frame), rail);
    QCOMPARE(markedRail(frame), marked);
    QCOMPARE(frame->sideMenu()->width(), entries.isEmpty() ? 70 : 250);
    auto *title = visible<TextLabel>(frame->sideMenu(), "subPanelTitle");
    // A section without a panel has no visible title, and the empty string then stands for it,
    // matching the row's "".
    QCOMPARE(title ? title->text() : QString(), panelTitle);
    QString shownSelected;
    QCOMPARE(subEntries(frame, &shownSelected), entries);
    QCOMPARE(shownSelected, selected);
    // The row's name becomes part of the picture's file name with its spaces replaced, for example
    // side_menu_library_and_products_off.
    screenshot(&shell.window(),
               QStringLiteral("side_menu_") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
}

// Goes through the sections in one window, as a series of taps. Each tap that is accepted replaces
// the screen together with its frame, so topFrame() is asked again at every step. The waits for an
// empty overlay let a screen finish loading before the next click.
void TestPageFrame::sectionTaps()
{
    ShellFixture shell;
    QVERIFY(shell.ready());
    globals().setBackendConfig(fullConfig());
    resetToRoute(QuietScreen::route);

    // Before the authorisation produced a session key, taps are ignored.
    click(railButton(topFrame(), "网站"));
    QCOMPARE(currentRouteName(), QuietScreen::route);
    QCOMPARE(globals().menuIndex, 0);

    signInLocally();
    click(railButton(topFrame(), "网站"));
    QCOMPARE(currentRouteName(), QStringLiteral("/site/web"));
    QCOMPARE(currentRouteArguments(),
             (QJsonObject{{"gid", 0}, {"title", "全部网站"}, {"hide_back_button", true}}));
    QCOMPARE(globals().menuIndex, 1);
    QTRY_VERIFY(topFrame()->isVisible());
    QTRY_COMPARE(overlayContent(), OverlayContent::None); // the websites loaded
    QCOMPARE(markedRail(topFrame()), QStringLiteral("网站"));

    // Choosing an entry keeps the section at 1 and moves only the sub-index, to 2 for the third
    // entry. The new screen has a menu of its own, so the selection is read from that one.
    click(buttonWithText(topFrame()->sideMenu(), "服务器"));
    QCOMPARE(currentRouteName(), QStringLiteral("/site/host"));
    QTRY_COMPARE(overlayContent(), OverlayContent::None); // the servers loaded
    QCOMPARE(globals().menuIndex, 1);
    QCOMPARE(globals().menuSubIndex, 2);
    QTRY_VERIFY(topFrame()->isVisible());
    QString selected;
    subEntries(topFrame(), &selected);
    QCOMPARE(selected, QStringLiteral("服务器"));
    // Menu taps do not pile screens up: after two of them there is still nothing to go back to.
    QVERIFY(!canCloseRoute());

    // The settings button at the rail's foot: the settings section, no destination marked.
    click(visible<QToolButton>(topFrame()->sideMenu(), "settingsButton"));
    QCOMPARE(currentRouteName(), QStringLiteral("/setting/admin"));
    QCOMPARE(globals().menuIndex, -1);
    QTRY_VERIFY(topFrame() && topFrame()->isVisible());
    QCOMPARE(markedRail(topFrame()), QString());
    QCOMPARE(subEntries(topFrame()), QStringList{"用户管理"});
    QTRY_COMPARE(overlayContent(), OverlayContent::None); // the user list loaded

    click(railButton(topFrame(), "开始"));
    QCOMPARE(currentRouteName(), QStringLiteral("/"));
    QCOMPARE(globals().menuIndex, 0);
}

// The same PageFrame stays open throughout while its menu follows the globals. Each change is
// followed by a retried check because the menu may catch up a little later.
void TestPageFrame::rebuildsWhenGlobalsChange()
{
    ShellFixture shell;
    QVERIFY(shell.ready());
    globals().setBackendConfig({});
    resetToRoute("/site/web");
    PageFrame *frame = topFrame();
    QTRY_VERIFY(frame->isVisible());
    QCOMPARE(railNames(frame), (QStringList{"开始", "网站"}));
    // The foot of the menu shows one of two buttons: the one for adding the first administrator
    // while none is set, and sign-out once there is one. Each is therefore checked together with
    // the absence of the other.
    QVERIFY(visible<QToolButton>(frame->sideMenu(), "firstAdminButton"));
    QVERIFY(!visible<QToolButton>(frame->sideMenu(), "signOutButton"));

    // api.init filled the configuration: the library shows at once.
    globals().setBackendConfig({{"open_article", true}, {"show_version", false}});
    QTRY_COMPARE(railNames(frame), (QStringList{"开始", "网站", "文库"}));
    QTRY_VERIFY(!visible<VersionTag>(frame->sideMenu()));

    globals().setAdminInfo({{"id", 4}, {"username", "li"}});
    QTRY_VERIFY(visible<QToolButton>(frame->sideMenu(), "signOutButton"));
    QVERIFY(!visible<QToolButton>(frame->sideMenu(), "firstAdminButton"));

    // A QPointer becomes null when its widget is destroyed. Storing the session key thus proves to
    // replace the menu's content instead of updating it, so pointers to buttons inside the menu
    // must be fetched again after such a change.
    QPointer<QWidget> before = frame->sideMenu()->findChild<QWidget *>("sideMenuContent");
    globals().storeSessionKey(ScreenTest::sessionKey);
    QTRY_VERIFY(before.isNull());
}

// The mouse positions are relative to the strip, which moves along with the window. The window's
// shift is therefore the pointer's distance from the point of the press, added to where the window
// is now.
void TestPageFrame::titleStripMovesTheWindow()
{
    ShellFixture shell;
    QVERIFY(shell.ready());
    resetToRoute(QuietScreen::otherRoute);
    PageFrame *frame = topFrame();
    QTRY_VERIFY(frame->isVisible());
    MainWindow &window = shell.window();

    // Offscreen the window system cannot move it: the strip follows the pointer's delta.
    DragStrip *strip = frame->titleBar()->dragStrip();
    const QPoint start = window.pos();
    QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(100, 10));
    // From (100, 10) to (160, 40) is a shift of (60, 30), which the window has to follow exactly.
    QTest::mouseMove(strip, QPoint(160, 40));
    QTRY_COMPARE(window.pos(), start + QPoint(60, 30));
    // The pointer itself has not moved since: over the moved strip it is back where it was
    // pressed, and the window stays.
    QTest::mouseMove(strip, QPoint(100, 10));
    QCOMPARE(window.pos(), start + QPoint(60, 30));
    // Measured from the press at (100, 10), this is (10, -5). Added to the earlier (60, 30) it
    // gives (70, 25) from the start.
    QTest::mouseMove(strip, QPoint(110, 5));
    QTRY_COMPARE(window.pos(), start + QPoint(70, 25));
    QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(100, 10));
    // After the release a move has no effect. The position is compared at once and has to equal
    // the last one.
    QTest::mouseMove(strip, QPoint(200, 20));
    QCOMPARE(window.pos(), start + QPoint(70, 25));

    // The header row moves the window too, but its buttons stay buttons.
    auto *header = frame->header()->findChild<DragStrip *>("headerDragStrip");
    const QPoint second = window.pos();
    QTest::mousePress(header, Qt::LeftButton, {}, QPoint(300, 25));
    // From (300, 25) to (290, 5) is (-10, -20), so the header row also follows a drag to the left
    // and upwards.
    QTest::mouseMove(header, QPoint(290, 5));
    QTRY_COMPARE(window.pos(), second + QPoint(-10, -20));
    QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(290, 5));
}

void TestPageFrame::titleStripWindowButtons()
{
    ShellFixture shell;
    QVERIFY(shell.ready());
    int quits = 0;
    // Counts the requests to quit instead of ending the application, which would stop the test
    // run. It is set before the close button is pressed.
    ApplicationExit::setQuitHandler([&quits] { ++quits; });
    resetToRoute(QuietScreen::otherRoute);
    PageFrame *frame = topFrame();
    QTRY_VERIFY(frame->isVisible());
    TitleBar *bar = frame->titleBar();
    QCOMPARE(bar->height(), 25);
    // The title strip spans only the part to the right of the side menu, not the whole window.
    QCOMPARE(bar->width(), frame->width() - frame->sideMenu()->width());
    QVERIFY(!bar->showsMaximised());

    click(bar->maximiseButton());
    QTRY_VERIFY(shell.window().isMaximized());
    QVERIFY(bar->showsMaximised());
    QCOMPARE(bar->maximiseButton()->toolTip(), QStringLiteral("还原"));
    // A frame built while the window is maximised shows the restore icon from the start.
    openRoute(QuietScreen::thirdRoute);
    QTRY_VERIFY(topFrame()->isVisible());
    QVERIFY(topFrame()->titleBar()->showsMaximised());
    closeRoute();
    QTRY_VERIFY(frame->isVisible());

    // The same button switches back. Its icon state and tooltip both follow the window's state, so
    // the two are checked in each direction.
    click(bar->maximiseButton());
    QTRY_VERIFY(!shell.window().isMaximized());
    QVERIFY(!bar->showsMaximised());
    QCOMPARE(bar->maximiseButton()->toolTip(), QStringLiteral("最大化"));

    click(bar->minimiseButton());
    QTRY_VERIFY(shell.window().isMinimized());
    shell.window().showNormal();
    QTRY_VERIFY(!shell.window().isMinimized());

    // Close runs the exit flow: the overlay, api.exit, then the application quits.
    click(bar->closeButton());
    // Compared without waiting: the overlay has to be up as soon as the click returns, with the
    // window still visible. Quitting comes later and exactly once, after a single api.exit
    // request.
    QCOMPARE(overlayText(), QStringLiteral("正在关闭软件"));
    QVERIFY(shell.window().isVisible());
    QTRY_COMPARE(quits, 1);
    QCOMPARE(shell.fake().requests("api.exit").size(), 1);
}

void TestPageFrame::versionTag()
{
    ShellFixture shell;
    QVERIFY(shell.ready());
    globals().latestVersion = "25.11.2";
    QCoro::waitFor(keepSessionToken("tok-kept"));
    // Two ordinary settings next to the token. Clearing the cache has to remove both of them and
    // leave the token.
    globals().settings->setString("agree", "25.10.23");
    globals().settings->setInt("menu_width", 3);
    resetToRoute(QuietScreen::otherRoute);
    PageFrame *frame = topFrame();
    QTRY_VERIFY(frame->isVisible());
    auto *tag = visible<VersionTag>(frame->sideMenu());
    QVERIFY(tag);
    QCOMPARE(tag->toolTip(), QStringLiteral("双击可清理软件缓存"));
    QCOMPARE(visible<TextLabel>(tag, "versionText")->text(), QStringLiteral("v25.10.23"));

    // One press: the toast follows once the double-click interval has passed.
    QTest::mouseClick(tag, Qt::LeftButton);
    // Nothing may show straight after one press, because it could still turn out to be the first
    // half of a double press.
    QCOMPARE(overlayContent(), OverlayContent::None);
    QTRY_COMPARE(overlayContent(), OverlayContent::InfoToast);
    QCOMPARE(overlayText(), QStringLiteral("当前版本：v25.10.23\n最新版本：v25.11.2\n"));
    tapToast();

    // A double press clears the cache, keeping the token; no version toast follows.
    QList<OverlayContent> shown;
    // Notes the overlay's content at every change. A version toast that came and went during the
    // double press would be missed by looking only at the end.
    const QMetaObject::Connection watch = connect(&OverlayController::instance(), &OverlayController::changed, this,
                                                  [&shown] { shown.append(overlayContent()); });
    // A failing check returns from the function early, so the disconnect is tied to the scope. The
    // guard is declared after shown and is destroyed before it, which keeps the callback from
    // writing to a list that no longer exists.
    const auto unwatch = qScopeGuard([watch] { QObject::disconnect(watch); });
    // As a person's double press arrives: a press and its release, then the double click.
    QTest::mouseClick(tag, Qt::LeftButton);
    QTest::mouseDClick(tag, Qt::LeftButton);
    QTRY_COMPARE(overlayContent(), OverlayContent::SuccessToast);
    QCOMPARE(overlayText(), QStringLiteral("缓存清理成功"));
    QVERIFY(!globals().settings->containsKey("agree"));
    QVERIFY(!globals().settings->containsKey("menu_width"));
    QCOMPARE(storedToken(), QStringLiteral("tok-kept"));
    // Waits longer than the double-click interval, so a version toast still pending from the first
    // press would have appeared by now. With an interval of 400 ms the wait is 600 ms.
    QTest::qWait(QApplication::doubleClickInterval() + 200);
    QVERIFY2(!shown.contains(OverlayContent::InfoToast), "a version toast followed the double press");

    // The next request still carries the token.
    const auto reply = start(requestBackend(Request{{"method", "web.search"}}));
    QTRY_VERIFY(reply->done);
    QVERIFY(shell.fake().lastRequest("web.search").fieldLines().contains("access_token=tok-kept"));
}

void TestPageFrame::signOut()
{
    ShellFixture shell;
    QVERIFY(shell.ready());
    signInLocally();
    // Starts from indexes other than 0 and with two screens open. Otherwise the later checks for 0
    // and for nothing to go back to would pass even if signing out changed neither.
    globals().menuIndex = 1;
    globals().menuSubIndex = 2;
    resetToRoute(QuietScreen::route);
    openRoute(QuietScreen::thirdRoute);
    PageFrame *frame = topFrame();
    QTRY_VERIFY(frame->isVisible());

    click(visible<QToolButton>(frame->sideMenu(), "signOutButton"));
    auto *alert = qobject_cast<AlertDialog *>(topDialog());
    QVERIFY(alert);
    QCOMPARE(visible<TextLabel>(alert, "confirmTitle")->text(), QStringLiteral("退出"));
    QCOMPARE(visible<TextLabel>(alert, "confirmMessage")->text(), QStringLiteral("是否退出当前账号 boss ?"));
    screenshot(&shell.window(), "sign_out_confirmation");
    click(visible<QPushButton>(alert, "cancelButton"));
    QTRY_COMPARE(openDialogCount(), 0);
    QCOMPARE(currentRouteName(), QuietScreen::thirdRoute);
    QCOMPARE(storedToken(), QStringLiteral("tok-kept"));

    click(visible<QToolButton>(frame->sideMenu(), "signOutButton"));
    // The first dialog was closed by its cancel button, so the new one has to be fetched before
    // its buttons are looked up.
    alert = qobject_cast<AlertDialog *>(topDialog());
    QPushButton *confirm = visible<QPushButton>(alert, "confirmButton");
    QCOMPARE(confirm->text(), QStringLiteral("退出登录"));
    click(confirm);
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/"));
    QVERIFY(!canCloseRoute());
    // An administrator with id 0 is how the globals describe being signed out. The session key and
    // the stored token have to be gone as well.
    QCOMPARE(globals().adminInfo(), QJsonObject({{"id", 0}}));
    QVERIFY(globals().sessionKey.isEmpty());
    QCOMPARE(storedToken(), QStringLiteral("<none>"));
    QCOMPARE(globals().menuIndex, 0);
    QCOMPARE(globals().menuSubIndex, 0);
    QTRY_VERIFY(topFrame() && topFrame()->isVisible());
    QCOMPARE(markedRail(topFrame()), QStringLiteral("开始"));
    QTRY_COMPARE(openDialogCount(), 0);
}

// The first problem in the form's order decides the message: with password and repeat both empty,
// the password is asked for. "pw" against "pW" shows that case counts. An empty toast stands for
// success.
void TestPageFrame::firstAdministrator_data()
{
    QTest::addColumn<QStringList>("typed"); // name, password, repeat, e-mail
    QTest::addColumn<QString>("toast");
    QTest::newRow("no name") << QStringList{"", "pw", "pw", "a@b.c"} << "请输入用户名";
    QTest::newRow("no password") << QStringList{"root", "", "", "a@b.c"} << "请输入密码";
    QTest::newRow("no repeat") << QStringList{"root", "pw", "", "a@b.c"} << "请再输入一次密码";
    QTest::newRow("different repeat") << QStringList{"root", "pw", "pW", "a@b.c"} << "两次输入的密码不一致";
    QTest::newRow("no e-mail") << QStringList{"root", "pw", "pw", ""} << "请输入邮箱";
    QTest::newRow("e-mail without @")
        << QStringList{"root", "pw", "pw", "root.example.com"} << "请输入正确的邮箱账号";
    QTest::newRow("refused by the back-end")
        << QStringList{"root", "pw", "pw", "root@example.com"} << "管理员已存在";
    QTest::newRow("saved") << QStringList{"管理员", "pw", "pw", "root@example.com"} << "";
}

void TestPageFrame::firstAdministrator()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, toast);

    ShellFixture shell;
    QVERIFY(shell.ready());
    // A token from before there was an administrator. It has to be sent with the request, survive
    // a refusal and be dropped after a successful save.
    QCoro::waitFor(keepSessionToken("tok-guest"));
    resetToRoute(QuietScreen::otherRoute);
    PageFrame *frame = topFrame();
    QTRY_VERIFY(frame->isVisible());
    QToolButton *add = visible<QToolButton>(frame->sideMenu(), "firstAdminButton");
    QVERIFY(add);

    // Without a session key (no authorisation yet) the button does nothing.
    click(add);
    QCOMPARE(openDialogCount(), 0);

    globals().storeSessionKey(ScreenTest::sessionKey);
    // Storing the key replaced the menu's content, and the old button with it, so the pointer is
    // looked up again until the new button is visible.
    QTRY_VERIFY((add = visible<QToolButton>(topFrame()->sideMenu(), "firstAdminButton")));
    click(add);
    auto *dialog = qobject_cast<FirstAdminDialog *>(topDialog());
    QVERIFY(dialog);
    const QStringList names{"usernameInput", "passwordInput", "repeatPasswordInput", "emailInput"};
    for (int i = 0; i < names.size(); ++i) {
        auto *input = dialog->findChild<TextInput *>(names.at(i));
        // Only the second and third fields, the password and its repeat, hide what is typed.
        QCOMPARE(input->lineEdit()->echoMode() == QLineEdit::Password, i == 1 || i == 2);
        typeInto(input, typed.at(i));
    }
    if (QByteArray(QTest::currentDataTag()) == "saved")
        screenshot(&shell.window(), "first_admin_dialog");
    // The refusal has to be in place before the save button is pressed. The row's toast text
    // doubles as the back-end's message.
    if (toast == u"管理员已存在")
        shell.fake().setReply("admin.add", QJsonObject(), -1, toast);
    click(visible<QPushButton>(dialog, "saveButton"));

    // Rows stopped by the form's own checks send no request and leave the dialog open. Only the
    // refused and the saved row reach the back-end.
    const bool sent = toast.isEmpty() || toast == u"管理员已存在";
    if (!sent) {
        QTRY_COMPARE(overlayContent(), OverlayContent::InfoToast);
        QCOMPARE(overlayText(), toast);
        QCOMPARE(shell.fake().requests("admin.add").size(), 0);
        QCOMPARE(topDialog(), dialog);
        return;
    }
    QTRY_COMPARE(shell.fake().requests("admin.add").size(), 1);
    // The comparison covers the order of the fields and that there are no others: the repeated
    // password serves the form's check alone and is not sent.
    QCOMPARE(shell.fake().lastRequest("admin.add").fieldLines(),
             (QStringList{"method=admin.add", "username=" + typed.at(0), "password=pw",
                          "email=" + typed.at(3), "access_token=tok-guest"}));
    if (!toast.isEmpty()) {
        QTRY_COMPARE(overlayContent(), OverlayContent::ErrorToast);
        QCOMPARE(overlayText(), toast);
        // After a refusal the dialog stays open with the typed name, and the token is kept, so the
        // user can correct the entry and save again.
        QCOMPARE(topDialog(), dialog);
        QCOMPARE(dialog->findChild<TextInput *>("usernameInput")->text(), typed.at(0));
        QCOMPARE(storedToken(), QStringLiteral("tok-guest"));
        return;
    }
    // Saved: the token goes and the client starts again from the home screen.
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/"));
    QTRY_COMPARE(openDialogCount(), 0);
    QCOMPARE(storedToken(), QStringLiteral("<none>"));
    QCOMPARE(overlayContent(), OverlayContent::None);
    // Nothing of the session without administrator stays for the side menu.
    QCOMPARE(globals().sessionKey, QString());
    QCOMPARE(globals().adminInfo(), QJsonObject({{"id", 0}}));
}

void TestPageFrame::logo()
{
    ShellFixture shell;
    QVERIFY(shell.ready());
    // Has to exist before the logo is clicked: it takes over http and https addresses, so none of
    // them starts a browser during the test.
    UrlRecorder browser;
    globals().setBackendConfig({{"site_url", "https://brivello.example.com"}, {"logo", ""}});
    resetToRoute(QuietScreen::otherRoute);
    QTRY_VERIFY(topFrame()->isVisible());
    auto *logo = visible<MenuLogo>(topFrame()->sideMenu());
    QVERIFY(logo->showsBuiltInLogo());
    QVERIFY(logo->opensSite());
    click(logo);
    QCOMPARE(browser.opened, QList<QUrl>{QUrl("https://brivello.example.com")});
    QCOMPARE(overlayText(), QStringLiteral("已在浏览器打开"));
    tapToast();

    // No site: the logo is only a picture. A logo address that cannot load keeps the built-in one.
    globals().setBackendConfig({{"site_url", ""}, {"logo", "http://127.0.0.1:1/logo.png"}});
    // The changed configuration may give the menu a new logo widget, so each try looks it up again
    // and also waits until it no longer links to a site.
    QTRY_VERIFY((logo = visible<MenuLogo>(topFrame()->sideMenu())) && !logo->opensSite());
    click(logo);
    // Still the one address from the first click, so this click opened nothing.
    QCOMPARE(browser.opened.size(), 1);
    QCOMPARE(overlayContent(), OverlayContent::None);
    QVERIFY(logo->showsBuiltInLogo());
}

// Creates the QApplication that widgets need and runs the tests. Because the Q_OBJECT class is
// defined in this .cpp, the moc output has to be included after it.
QTEST_MAIN(TestPageFrame)
#include "tst_page_frame.moc"

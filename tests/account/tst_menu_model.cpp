// The side menu as data: sections by configuration, the selection rules, section changes and
// the rail's header and foot.
#include "account/menu_model.h"
#include "app/route_table.h"
#include "base/app_globals.h"
#include "common/navigation/navigation.h"
#include "support/quiet_screen.h"
#include "support/test_environment.h"

#include <QTest>

namespace {
// The entry names in model order. With railOnly set, entries that are not rail destinations are
// left out.
QStringList names(const QList<MenuEntry> &model, bool railOnly = false)
{
    QStringList list;
    for (const MenuEntry &entry : model) {
        if (!railOnly || entry.railDestination)
            list.append(entry.name);
    }
    return list;
}

// Both optional sections are on, which fixes the indexes the tests below count on: 0 开始, 1 网站, 2
// 文库, 3 商品, 4 设置.
QList<MenuEntry> fullModel()
{
    return buildMenuModel(QJsonObject{{"open_article", true}, {"open_product", true}});
}
} // namespace

// The model functions are called directly with a configuration and an index, without a menu
// widget. Only opensSections() goes further, through the real navigation and globals().
class TestMenuModel final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void sectionsByConfig_data();
    void sectionsByConfig();
    void entries();
    void selection_data();
    void selection();
    void opensSections();
    void railState_data();
    void railState();
    void versionToast();

private:
    // Replaced by init() before every test function and data row.
    std::unique_ptr<TestEnvironment> m_env;
};

// The route table goes in first, then the plain home screen, and the reset to "/" comes last so
// that it already finds both. opensSections() relies on starting at "/".
void TestMenuModel::init()
{
    installRouteTable();
    // A plain home screen: the real one would authorise with a back-end.
    QuietScreen::installAsHome();
    m_env = std::make_unique<TestEnvironment>();
    resetToRoute("/");
}

void TestMenuModel::sectionsByConfig_data()
{
    QTest::addColumn<QJsonObject>("config");
    QTest::addColumn<QStringList>("sections");
    QTest::newRow("empty configuration") << QJsonObject() << QStringList{"开始", "网站", "设置"};
    QTest::newRow("both false") << QJsonObject{{"open_article", false}, {"open_product", false}}
                                << QStringList{"开始", "网站", "设置"};
    QTest::newRow("articles on") << QJsonObject{{"open_article", true}}
                                 << QStringList{"开始", "网站", "文库", "设置"};
    // Without articles, 商品 moves up to index 2. A section's index therefore depends on the
    // configuration and cannot be treated as a fixed number.
    QTest::newRow("products follow websites")
        << QJsonObject{{"open_product", true}} << QStringList{"开始", "网站", "商品", "设置"};
    QTest::newRow("both on") << QJsonObject{{"open_article", true}, {"open_product", true}}
                             << QStringList{"开始", "网站", "文库", "商品", "设置"};
    // Flags may arrive as text; "false" and "0" must not count as on just because they are not
    // empty.
    QTest::newRow("text false is off") << QJsonObject{{"open_article", "false"}, {"open_product", "0"}}
                                       << QStringList{"开始", "网站", "设置"};
}

void TestMenuModel::sectionsByConfig()
{
    QFETCH(QJsonObject, config);
    QFETCH(QStringList, sections);
    const QList<MenuEntry> model = buildMenuModel(config);
    QCOMPARE(names(model), sections);
    // "设置" is never a rail destination.
    QStringList rail = sections;
    // 设置 comes last in every row, so dropping the last name gives the expected rail.
    rail.removeLast();
    QCOMPARE(names(model, true), rail);
}

void TestMenuModel::entries()
{
    const QList<MenuEntry> model = fullModel();
    const MenuEntry &web = model.at(1);
    QCOMPARE(web.title, QStringLiteral("网站管理"));
    QCOMPARE(web.page, QStringLiteral("/site/web"));
    const QJsonObject allSites{{"gid", 0}, {"title", "全部网站"}, {"hide_back_button", true}};
    QCOMPARE(web.arg, RouteArguments(allSites));
    QStringList subPages;
    // Joining name and page into one text lets a single comparison check names, pages, order and
    // number of the sub entries.
    for (const MenuSubEntry &sub : web.sub)
        subPages.append(sub.name + "->" + sub.page);
    QCOMPARE(subPages, QStringList({"全部网站->/site/web", "网站分组->/site/web_group", "服务器->/site/host",
                                    "Cloudflare->/site/cdn", "广告代码->/code/web", "内链外链->/code/link"}));
    QCOMPARE(web.sub.first().arg, RouteArguments(allSites));
    // A sub page that needs no arguments has none set, in contrast to the first entry.
    QVERIFY(!web.sub.at(1).arg);

    const MenuEntry &articles = model.at(2);
    QCOMPARE(articles.sub.size(), 7);
    QCOMPARE(articles.sub.last().page, QStringLiteral("/article/publish"));

    const MenuEntry &products = model.at(3);
    QCOMPARE(products.arg,
             RouteArguments(QJsonObject{{"gid", 0}, {"title", "全部商品"}, {"hide_back_button", true}}));
    // Unlike with the websites, the first sub entry differs from its section here: it has no gid,
    // while the section passes gid 0.
    QCOMPARE(products.sub.first().arg,
             RouteArguments(QJsonObject{{"title", "全部商品"}, {"hide_back_button", true}}));

    const MenuEntry &settings = model.last();
    QCOMPARE(settings.page, QStringLiteral("/setting/admin"));
    // The settings entry has no icon, in keeping with its absence from the rail.
    QVERIFY(settings.icon.isEmpty());
    QCOMPARE(settings.sub.size(), 1);
    QCOMPARE(settings.sub.first().name, QStringLiteral("用户管理"));
    // The start section has no sub entries, which is why selection() expects no sub panel and the
    // narrow width for it.
    QVERIFY(model.first().sub.isEmpty());
}

// The rows use the five sections of fullModel(). A negative index counts from the end, so -1 is 5
// - 1 = 4 and -5 is 0, while -6 and 7 fall outside. The menu is 250 wide with a sub panel and 70
// without one.
void TestMenuModel::selection_data()
{
    QTest::addColumn<int>("menuIndex");
    QTest::addColumn<int>("section"); // -99: none
    QTest::addColumn<int>("marked");
    QTest::addColumn<bool>("subPanel");
    QTest::addColumn<bool>("roundBack");
    QTest::addColumn<int>("width");
    QTest::newRow("start") << 0 << 0 << 0 << false << true << 70;
    QTest::newRow("websites") << 1 << 1 << 1 << true << false << 250;
    QTest::newRow("products") << 3 << 3 << 3 << true << false << 250;
    QTest::newRow("-1 is settings, nothing marked") << -1 << 4 << -1 << true << false << 250;
    // Index 4 is a valid section, but settings is not on the rail, so there is nothing to mark.
    QTest::newRow("settings by index, nothing marked") << 4 << 4 << -1 << true << false << 250;
    // The same section as index 0, with the same back button and width, yet unmarked: a negative
    // index never marks a rail entry.
    QTest::newRow("-5 counts from the end") << -5 << 0 << -1 << false << true << 70;
    // Without a section there is no round back button either, although the sub panel is missing
    // just as it is at the start section.
    QTest::newRow("past the end") << 7 << -99 << -1 << false << false << 70;
    QTest::newRow("before the start") << -6 << -99 << -1 << false << false << 70;
}

void TestMenuModel::selection()
{
    QFETCH(int, menuIndex);
    QFETCH(int, section);
    QFETCH(int, marked);
    QFETCH(bool, subPanel);
    QFETCH(bool, roundBack);
    QFETCH(int, width);
    const QList<MenuEntry> model = fullModel();
    // The result is optional; -99 stands in for "no section" because -1 is a meaningful menu
    // index.
    QCOMPARE(selectedSectionIndex(model, menuIndex).value_or(-99), section);
    QCOMPARE(markedRailIndex(model, menuIndex), marked);
    QCOMPARE(showsSubPanel(model, menuIndex), subPanel);
    QCOMPARE(showsRoundBackButton(model, menuIndex), roundBack);
    QCOMPARE(menuWidth(model, menuIndex), width);
}

void TestMenuModel::opensSections()
{
    const QList<MenuEntry> model = fullModel();
    // Neither value is a default, so an ignored tap shows as unchanged numbers and an accepted one
    // as the sub index going back to 0.
    globals().menuIndex = 2;
    globals().menuSubIndex = 3;

    // Before the authorisation produced a session key, section taps are ignored.
    QVERIFY(!openMenuSection(model, 1));
    QCOMPARE(globals().menuIndex, 2);
    QCOMPARE(currentRouteName(), QStringLiteral("/"));

    // Set by hand in place of the authorisation; from here on the same tap is accepted.
    globals().sessionKey = "0123456789abcdef0123456789abcdef";
    QVERIFY(openMenuSection(model, 1));
    QCOMPARE(globals().menuIndex, 1);
    QCOMPARE(globals().menuSubIndex, 0);
    QCOMPARE(currentRouteName(), QStringLiteral("/site/web"));
    QCOMPARE(currentRouteArguments(),
             QJsonObject({{"gid", 0}, {"title", "全部网站"}, {"hide_back_button", true}}));

    // The index counts within the section that is open now: under 网站, 2 is 服务器.
    QVERIFY(openMenuSubEntry(model, 2));
    QCOMPARE(globals().menuIndex, 1);
    QCOMPARE(globals().menuSubIndex, 2);
    QCOMPARE(currentRouteName(), QStringLiteral("/site/host"));
    // 网站 has six sub entries, 0 to 5, so 6 is the first index out of range. A refusal must leave
    // the selection as it was.
    QVERIFY(!openMenuSubEntry(model, 6));
    QCOMPARE(globals().menuSubIndex, 2);

    // The settings button of the rail's foot.
    QVERIFY(openMenuSection(model, -1));
    // The index is kept as -1 and not turned into 4. openMenuSubEntry() has to resolve it the same
    // way to find the settings entries.
    QCOMPARE(globals().menuIndex, -1);
    QCOMPARE(currentRouteName(), QStringLiteral("/setting/admin"));
    QVERIFY(openMenuSubEntry(model, 0));
    QCOMPARE(currentRouteName(), QStringLiteral("/setting/admin"));

    // Past the five sections: refused even with a session key, and the stored index stays.
    QVERIFY(!openMenuSection(model, 9));
    QCOMPARE(globals().menuIndex, -1);
}

void TestMenuModel::railState_data()
{
    QTest::addColumn<QJsonObject>("config");
    QTest::addColumn<QJsonObject>("admin");
    QTest::addColumn<QString>("logo");
    QTest::addColumn<bool>("logoOpensSite");
    QTest::addColumn<bool>("firstAdmin");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("versionTag");

    // An id of 0 means that there is no administrator yet. The version tag is shown because a
    // missing show_version counts as on.
    QTest::newRow("empty configuration, no administrator")
        << QJsonObject() << QJsonObject{{"id", 0}} << "" << false << true << false << true;
    QTest::newRow("signed in, own logo and site")
        << QJsonObject{{"logo", "https://cdn.example.com/logo.png"},
                       {"site_url", "https://brivello.example.com"},
                       {"show_version", true}}
        << QJsonObject{{"id", 3}, {"username", "boss"}} << "https://cdn.example.com/logo.png" << true << false
        << true << true;
    // The id is text here and must still count as signed in. An empty site_url leaves the logo
    // without a link.
    QTest::newRow("show_version false hides the tag")
        << QJsonObject{{"show_version", false}, {"site_url", ""}} << QJsonObject{{"id", "7"}} << "" << false
        << false << true << false;
}

void TestMenuModel::railState()
{
    QFETCH(QJsonObject, config);
    QFETCH(QJsonObject, admin);
    QFETCH(QString, logo);
    QFETCH(bool, logoOpensSite);
    QFETCH(bool, firstAdmin);
    QFETCH(bool, signedIn);
    QFETCH(bool, versionTag);
    const SideMenuState state = sideMenuState(config, admin);
    QCOMPARE(state.logoUrl, logo);
    QCOMPARE(state.logoOpensSite, logoOpensSite);
    QCOMPARE(state.showsFirstAdminButton, firstAdmin);
    // Signing out and the settings button go together: both depend only on whether an
    // administrator is signed in.
    QCOMPARE(state.showsSignOut, signedIn);
    QCOMPARE(state.showsSettingsButton, signedIn);
    QCOMPARE(state.showsVersionTag, versionTag);
    QCOMPARE(state.versionText, QStringLiteral("v25.10.23"));
}

void TestMenuModel::versionToast()
{
    // Stored without the "v"; the text puts it in front of both versions and ends with a line
    // break.
    globals().latestVersion = "25.11.2";
    QCOMPARE(versionToastText(), QStringLiteral("当前版本：v25.10.23\n最新版本：v25.11.2\n"));
}

QTEST_MAIN(TestMenuModel)
#include "tst_menu_model.moc"

/*
 * Builds the side menu from the back-end config and turns menu choices into route changes.
 * buildMenuModel fixes the order of the sections, and the other functions address a section by its
 * position in that list, so an index belongs with the model it was chosen from. The selection is
 * shared through globals(): openMenuSection sets menuIndex and resets menuSubIndex, and
 * openMenuSubEntry later reads menuIndex to find its section. The functions for marks, widths and
 * visibility only derive values from a model and an index.
 */
#include "account/menu_model.h"

#include "base/app_globals.h"
#include "base/json_read.h"

namespace {

QJsonObject listArguments(const QString &title)
{
    return QJsonObject{{QStringLiteral("gid"), 0},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("hide_back_button"), true}};
}

MenuSubEntry subEntry(const char16_t *name, const char *page, RouteArguments arg = std::nullopt)
{
    return MenuSubEntry{QString::fromUtf16(name), QString::fromLatin1(page), std::move(arg)};
}

// A key missing from config counts as off, so an optional section needs an explicit setting to
// appear.
bool isOn(const QJsonObject &config, const QString &key)
{
    return JsonRead::boolean(config.value(key), false);
}

} // namespace

// The start and website sections are always at 0 and 1 and settings is always last, with articles
// and products between them when enabled. Settings is therefore at index 2 with neither option, 3
// with one and 4 with both; code that needs it whatever the config can use -1, which
// selectedSectionIndex counts from the end.
QList<MenuEntry> buildMenuModel(const QJsonObject &config)
{
    QList<MenuEntry> model;
    model.append(MenuEntry{QStringLiteral("开始"),
                           QStringLiteral("开始建站"),
                           QStringLiteral("start"),
                           QStringLiteral("/"),
                           std::nullopt,
                           {},
                           true});

    // Shared by the section and its first sub entry, so both open the same list with the same
    // arguments.
    const QJsonObject websites = listArguments(QStringLiteral("全部网站"));
    model.append(
        MenuEntry{QStringLiteral("网站"),
                  QStringLiteral("网站管理"),
                  QStringLiteral("web"),
                  QStringLiteral("/site/web"),
                  websites,
                  {subEntry(u"全部网站", "/site/web", websites), subEntry(u"网站分组", "/site/web_group"),
                   subEntry(u"服务器", "/site/host"), subEntry(u"Cloudflare", "/site/cdn"),
                   subEntry(u"广告代码", "/code/web"), subEntry(u"内链外链", "/code/link")},
                  true});

    if (isOn(config, QStringLiteral("open_article"))) {
        const QJsonObject articles = listArguments(QStringLiteral("全部文章"));
        model.append(MenuEntry{QStringLiteral("文库"),
                               QStringLiteral("文库管理"),
                               QStringLiteral("article"),
                               QStringLiteral("/article"),
                               articles,
                               {subEntry(u"全部文章", "/article", articles),
                                subEntry(u"关键词库", "/keyword"), subEntry(u"分类", "/article/cate"),
                                subEntry(u"图库", "/image"), subEntry(u"代码库", "/code"),
                                subEntry(u"接口设置", "/api"), subEntry(u"发布任务", "/article/publish")},
                               true});
    }

    if (isOn(config, QStringLiteral("open_product"))) {
        // The sub entry "全部商品" carries no gid, unlike the section itself.
        const QJsonObject allProducts{{QStringLiteral("title"), QStringLiteral("全部商品")},
                                      {QStringLiteral("hide_back_button"), true}};
        model.append(
            MenuEntry{QStringLiteral("商品"),
                      QStringLiteral("商品管理"),
                      QStringLiteral("product"),
                      QStringLiteral("/product"),
                      listArguments(QStringLiteral("全部商品")),
                      {subEntry(u"全部商品", "/product", allProducts), subEntry(u"分类", "/product/cate"),
                       subEntry(u"标签", "/product/tag"), subEntry(u"发布任务", "/product/publish")},
                      true});
    }

    model.append(MenuEntry{QStringLiteral("设置"),
                           QStringLiteral("设置"),
                           QString(),
                           QStringLiteral("/setting/admin"),
                           std::nullopt,
                           {subEntry(u"用户管理", "/setting/admin")},
                           false});
    return model;
}

// Reads the config at the moment of the call; a model built earlier does not follow later changes.
QList<MenuEntry> buildMenuModel()
{
    return buildMenuModel(globals().backendConfig());
}

std::optional<int> selectedSectionIndex(const QList<MenuEntry> &model, int menuIndex)
{
    // A negative index counts from the end: with 5 sections, -1 gives 4 and -5 gives 0, while -6
    // gives -1 and is refused below.
    const qsizetype index = menuIndex < 0 ? model.size() + menuIndex : menuIndex;
    if (index < 0 || index >= model.size())
        return std::nullopt;
    return int(index);
}

// Translates a model index into a position among the rail destinations alone. Unlike
// selectedSectionIndex it does not count negative values from the end, so -1 marks nothing even
// though it can select a section.
int markedRailIndex(const QList<MenuEntry> &model, int menuIndex)
{
    if (menuIndex < 0 || menuIndex >= model.size() || !model.at(menuIndex).railDestination)
        return -1;
    int rail = 0;
    // Counts the destinations ahead of the section: if the flags were true, false, true, index 2
    // would give rail position 1.
    for (int i = 0; i < menuIndex; ++i) {
        if (model.at(i).railDestination)
            ++rail;
    }
    return rail;
}

bool showsSubPanel(const QList<MenuEntry> &model, int menuIndex)
{
    const auto index = selectedSectionIndex(model, menuIndex);
    return index && !model.at(*index).sub.isEmpty();
}

// Not the plain opposite of showsSubPanel: for an index that selects no section both are false.
bool showsRoundBackButton(const QList<MenuEntry> &model, int menuIndex)
{
    const auto index = selectedSectionIndex(model, menuIndex);
    return index && model.at(*index).sub.isEmpty();
}

int menuWidth(const QList<MenuEntry> &model, int menuIndex)
{
    // An index that selects no section also gets the narrow width.
    return showsSubPanel(model, menuIndex) ? 250 : 70;
}

bool openMenuSection(const QList<MenuEntry> &model, int index)
{
    // Until a session key is set, a menu choice changes neither the selection nor the route.
    if (globals().sessionKey.isEmpty())
        return false;
    const auto section = selectedSectionIndex(model, index);
    if (!section)
        return false;
    // The index is stored as passed, so -1 stays -1 and readers have to resolve it through
    // selectedSectionIndex. The sub index goes back to 0 because the old one belonged to another
    // section's list. Both are set before the route changes, so code run by resetToRoute already
    // sees the new selection.
    globals().menuIndex = index;
    globals().menuSubIndex = 0;
    const MenuEntry &entry = model.at(*section);
    resetToRoute(entry.page, entry.arg);
    return true;
}

bool openMenuSubEntry(const QList<MenuEntry> &model, int index)
{
    const auto section = selectedSectionIndex(model, globals().menuIndex);
    // The section may be given from the end, but the sub index may not: a negative one is refused.
    // The section is checked first because its sub list is needed for the upper bound.
    if (!section || index < 0 || index >= model.at(*section).sub.size())
        return false;
    globals().menuSubIndex = index;
    const MenuSubEntry &entry = model.at(*section).sub.at(index);
    resetToRoute(entry.page, entry.arg);
    return true;
}

SideMenuState sideMenuState(const QJsonObject &config, const QJsonObject &admin)
{
    SideMenuState state;
    state.sections = buildMenuModel(config);
    state.logoUrl = JsonRead::text(config.value(QStringLiteral("logo")));
    state.logoOpensSite = !JsonRead::text(config.value(QStringLiteral("site_url"))).isEmpty();
    // A missing id counts as 0, meaning nobody is signed in. The first administrator button and
    // the sign-out and settings buttons follow from this one value, so the first never shows
    // together with the other two.
    const bool signedIn = JsonRead::integer(admin.value(QStringLiteral("id")), 0) != 0;
    state.showsFirstAdminButton = !signedIn;
    state.showsSignOut = signedIn;
    state.showsSettingsButton = signedIn;
    state.showsVersionTag = JsonRead::boolean(config.value(QStringLiteral("show_version"))) != false;
    state.versionText = QStringLiteral("v") + globals().appVersion;
    return state;
}

SideMenuState sideMenuState()
{
    return sideMenuState(globals().backendConfig(), globals().adminInfo());
}

// The second line shows whatever latestVersion holds, which handleAuthReply refreshes on a reply
// of code 0.
QString versionToastText()
{
    return QStringLiteral("当前版本：v") + globals().appVersion + u'\n' + QStringLiteral("最新版本：v") +
           globals().latestVersion + u'\n';
}

/*
 * Describes every screen the client can open as a list of route definitions and loads that list
 * into the route registry. Each entry is built in two steps: a small helper pairs the name with an
 * argument rule and its default map, then screen() attaches the factory that creates the page.
 * Nothing is constructed while the table is built; a page comes into being when its factory is
 * called with the arguments. To add a screen, include its header, pick the rule that fits its
 * arguments and add one entry to buildRouteTable().
 */
#include "app/route_table.h"

#include "account/ui/admin_page.h"
#include "account/ui/login_page.h"
#include "articles/ui/article_categories_page.h"
#include "articles/ui/article_editor_page.h"
#include "articles/ui/article_list_page.h"
#include "articles/ui/album_images_page.h"
#include "articles/ui/image_albums_page.h"
#include "codes/ui/ad_code_detail_page.h"
#include "codes/ui/ad_codes_page.h"
#include "codes/ui/link_group_detail_page.h"
#include "codes/ui/link_groups_page.h"
#include "codes/ui/code_groups_page.h"
#include "codes/ui/code_list_page.h"
#include "servers/ui/cloudflare_page.h"
#include "servers/ui/servers_page.h"
#include "servers/ui/ssh_keys_page.h"
#include "sites/ui/websites_page.h"
#include "building/ui/home_page.h"
#include "sites/ui/batch_sql_page.h"
#include "sites/ui/batch_tdk_page.h"
#include "sites/ui/site_groups_page.h"
#include "sites/ui/website_files_page.h"
#include "building/ui/package_catalog_page.h"
#include "building/ui/package_groups_page.h"
#include "building/ui/ai_build_page.h"
#include "building/ui/install_page.h"
#include "products/ui/product_categories_page.h"
#include "products/ui/product_list_page.h"
#include "products/ui/product_tags_page.h"
#include "products/ui/product_tasks_page.h"
#include "writing/ui/api_accounts_page.h"
#include "writing/ui/keyword_groups_page.h"
#include "writing/ui/keyword_list_page.h"
#include "writing/ui/publish_tasks_page.h"

namespace {

// The routes by their argument rule; screen() gives each its screen.
RouteDefinition none(const QString &name)
{
    // The last field, the factory, stays empty in this and the next three helpers, so their result
    // is not usable as a route until it has gone through screen().
    return {name, RouteArgumentRule::None, {}, {}};
}

// For a screen that can be opened without arguments but still expects a map. "/site/web", for
// example, carries gid 0, host_id 0, a title and hide_back_button false as its default. The keys
// and value types given here should match what the page's constructor reads.
RouteDefinition withDefault(const QString &name, const QJsonObject &defaults)
{
    return {name, RouteArgumentRule::DefaultMap, defaults, {}};
}

// Stores the same fields as withDefault(); only the rule differs, and it is the rule that tells
// the two kinds of route apart. Choosing the wrong helper therefore compiles without complaint.
// The list and detail pages that open on one group, album or id use this one.
RouteDefinition keyDefaults(const QString &name, const QJsonObject &defaults)
{
    return {name, RouteArgumentRule::KeyDefaults, defaults, {}};
}

// Has no parameter for defaults because there is no sensible fallback: "/install" and
// "/site/web_detail" are the routes that use it, and code that opens them has to supply the map
// itself.
RouteDefinition required(const QString &name)
{
    return {name, RouteArgumentRule::Required, {}, {}};
}

// Takes the route by value, so it can wrap a helper call directly and hand back the completed
// definition.
RouteDefinition screen(RouteDefinition route, ScreenFactory factory)
{
    route.factory = std::move(factory);
    return route;
}

// A route without arguments whose screen takes none.
template<typename Screen>
RouteDefinition screen(const QString &name)
{
    // Screen can't be deduced from the name, so it is written out, as in
    // screen<ServersPage>("/site/host"), and the inner call picks the overload above. The page
    // type needs a default constructor and its full definition, hence its header. The factory
    // ignores the map it is given, so a page that starts to read arguments must move to the
    // two-step form.
    return screen(none(name), [](const QJsonObject &) -> QWidget * { return new Screen; });
}

} // namespace

// Names are flat strings: "/code/web_detail" is not nested under "/code/web" and inherits nothing
// from it. Each name occurs once, and a new one should keep to that. The path is also no guide to
// the source folder: "/article/code/list" opens a page from codes, while "/api" and
// "/article/publish" open pages from writing. Each factory call makes a new page and keeps no
// pointer to it, so the caller has to take care of the widget.
QList<RouteDefinition> buildRouteTable()
{
    // Default for routes whose page accepts arguments but needs no preset keys. They still carry
    // the DefaultMap rule, which sets them apart from routes made with none().
    const QJsonObject empty;
    return {
        // Site building and packages.
        screen(withDefault(QStringLiteral("/"), {{QStringLiteral("scroll_to"), QString()}}),
               [](const QJsonObject &arguments) -> QWidget * { return new HomePage(arguments); }),
        screen(none(QStringLiteral("/login")), [](const QJsonObject &) -> QWidget * { return new LoginPage; }),
        screen<PackageCatalogPage>(QStringLiteral("/app_list")),
        screen<PackageGroupsPage>(QStringLiteral("/app_group")),
        screen(withDefault(QStringLiteral("/ai_build"), empty),
               [](const QJsonObject &arguments) -> QWidget * { return new AiBuildPage(arguments); }),
        screen(required(QStringLiteral("/install")),
               [](const QJsonObject &arguments) -> QWidget * { return new InstallPage(arguments); }),
        // Websites and servers.
        screen(withDefault(QStringLiteral("/site/web"), {{QStringLiteral("gid"), 0},
                                                         {QStringLiteral("host_id"), 0},
                                                         {QStringLiteral("title"), QStringLiteral("全部网站")},
                                                         {QStringLiteral("hide_back_button"), false}}),
               [](const QJsonObject &arguments) -> QWidget * { return new WebsitesPage(arguments); }),
        screen(required(QStringLiteral("/site/web_detail")),
               [](const QJsonObject &arguments) -> QWidget * { return new WebsiteFilesPage(arguments); }),
        screen<SiteGroupsPage>(QStringLiteral("/site/web_group")),
        screen(withDefault(QStringLiteral("/site/web_run_sql"), empty),
               [](const QJsonObject &arguments) -> QWidget * { return new BatchSqlPage(arguments); }),
        screen(withDefault(QStringLiteral("/site/web_run_tdk"), empty),
               [](const QJsonObject &arguments) -> QWidget * { return new BatchTdkPage(arguments); }),
        screen<SshKeysPage>(QStringLiteral("/site/rsa")),
        screen<ServersPage>(QStringLiteral("/site/host")),
        screen<CloudflarePage>(QStringLiteral("/site/cdn")),
        // Article library and AI writing.
        screen(withDefault(QStringLiteral("/article"), {{QStringLiteral("title"), QString()},
                                                        {QStringLiteral("hide_back_button"), false}}),
               [](const QJsonObject &arguments) -> QWidget * { return new ArticleListPage(arguments); }),
        screen(withDefault(QStringLiteral("/article/edit"), {{QStringLiteral("article_id"), 0},
                                                             {QStringLiteral("hide_back_button"), false}}),
               [](const QJsonObject &arguments) -> QWidget * { return new ArticleEditorPage(arguments); }),
        screen<ArticleCategoriesPage>(QStringLiteral("/article/cate")),
        screen<KeywordGroupsPage>(QStringLiteral("/keyword")),
        screen(keyDefaults(QStringLiteral("/article/keyword/list"), {{QStringLiteral("group"), QJsonObject()},
                                                                     {QStringLiteral("keyword"), QString()}}),
               [](const QJsonObject &arguments) -> QWidget * { return new KeywordListPage(arguments); }),
        screen<ApiAccountsPage>(QStringLiteral("/api")),
        screen<ImageAlbumsPage>(QStringLiteral("/image")),
        screen(keyDefaults(QStringLiteral("/article/image/list"), {{QStringLiteral("album"), QJsonObject()},
                                                                   {QStringLiteral("keyword"), QString()}}),
               [](const QJsonObject &arguments) -> QWidget * { return new AlbumImagesPage(arguments); }),
        // Ad codes and links.
        screen<CodeGroupsPage>(QStringLiteral("/code")),
        screen<AdCodesPage>(QStringLiteral("/code/web")),
        screen(keyDefaults(QStringLiteral("/code/web_detail"), {{QStringLiteral("code_id"), 0}}),
               [](const QJsonObject &arguments) -> QWidget * { return new AdCodeDetailPage(arguments); }),
        screen<LinkGroupsPage>(QStringLiteral("/code/link")),
        screen(keyDefaults(QStringLiteral("/code/link_detail"), {{QStringLiteral("gid"), 0}}),
               [](const QJsonObject &arguments) -> QWidget * { return new LinkGroupDetailPage(arguments); }),
        screen(keyDefaults(QStringLiteral("/article/code/list"), {{QStringLiteral("group"), QJsonObject()},
                                                                  {QStringLiteral("keyword"), QString()}}),
               [](const QJsonObject &arguments) -> QWidget * { return new CodeListPage(arguments); }),
        screen(withDefault(QStringLiteral("/article/publish"), empty),
               [](const QJsonObject &arguments) -> QWidget * { return new PublishTasksPage(arguments); }),
        // Product catalogue.
        screen(withDefault(QStringLiteral("/product"), {{QStringLiteral("cate_id"), 0},
                                                        {QStringLiteral("tag_id"), 0},
                                                        {QStringLiteral("title"), QString()},
                                                        {QStringLiteral("hide_back_button"), false}}),
               [](const QJsonObject &arguments) -> QWidget * { return new ProductListPage(arguments); }),
        screen<ProductCategoriesPage>(QStringLiteral("/product/cate")),
        screen<ProductTagsPage>(QStringLiteral("/product/tag")),
        screen<ProductPublishTasksPage>(QStringLiteral("/product/publish")),
        screen<ProductSpiderTasksPage>(QStringLiteral("/product/spider")),
        // Settings.
        screen(none(QStringLiteral("/setting/admin")),
               [](const QJsonObject &) -> QWidget * { return new AdminPage; }),
    };
}

// Has to run before the first route is opened; buildRootApp() calls it ahead of its reset to the
// home route.
void installRouteTable()
{
    // Clearing first lets a second call replace the table instead of adding every route again.
    // Until the loop ends the registry holds just part of the routes, so no lookup should happen
    // in between.
    RouteRegistry::clear();
    // Being const, the list is walked with const iterators and the loop can't make QList detach.
    const QList<RouteDefinition> table = buildRouteTable();
    for (const RouteDefinition &route : table)
        RouteRegistry::add(route);
}

/*
 * Sets up the shared tile page with the link groups' texts, keys and routes; the one piece of
 * behaviour it adds is the search, which passes the keyword on to searchLinks with a fixed 0 as
 * second argument.
 */
#include "codes/ui/link_groups_page.h"

#include "codes/code_requests.h"

LinkGroupsPage::LinkGroupsPage(QWidget *parent)
    : CodeTilesPage(
          {
              .name = QStringLiteral("linkGroupsPage"),
              .title = QStringLiteral("内链外链"),
              .addTooltip = QStringLiteral("新增链接组"),
              .emptyText = QStringLiteral("暂无链接，点击右上角新增链接。"),
              .listKey = QStringLiteral("link_list"),
              .key = QStringLiteral("gid"),
              .detailRoute = QStringLiteral("/code/link_detail"),
              .detailKey = QStringLiteral("gid"),
              .ownRoute = QStringLiteral("/code/link"),
              .search = [](QString keyword) { return searchLinks(std::move(keyword), 0); },
          },
          parent)
{
}

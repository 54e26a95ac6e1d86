/*
 * Turns the shared tile page into the ad codes screen purely through the options handed to the
 * base class, which does the work. The search function is the one piece of behaviour added here;
 * it passes the keyword on to searchAdCodes().
 */
#include "codes/ui/ad_codes_page.h"

#include "codes/code_requests.h"

AdCodesPage::AdCodesPage(QWidget *parent)
    : CodeTilesPage(
          {
              .name = QStringLiteral("adCodesPage"),
              .title = QStringLiteral("广告和代码"),
              .addTooltip = QStringLiteral("新增代码"),
              .emptyText = QStringLiteral("暂无代码，点击右上角新增代码。"),
              .listKey = QStringLiteral("code_list"),
              .key = QStringLiteral("id"),
              .detailRoute = QStringLiteral("/code/web_detail"),
              .detailKey = QStringLiteral("code_id"),
              .ownRoute = QStringLiteral("/code/web"),
              .search = [](QString keyword) { return searchAdCodes(std::move(keyword)); },
          },
          parent)
{
}

#pragma once

#include "common/navigation/navigation.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The side menu as plain data: its sections with their sub-panel entries, which of them the
// rail shows, the selection rules of menuIndex and menuSubIndex, and the rail's header and foot
// for a given configuration and administrator.

struct MenuSubEntry
{
    QString name;
    QString page;
    RouteArguments arg;
};

struct MenuEntry
{
    QString name;  // shown on the rail
    QString title; // shown above the sub-panel
    QString icon;  // the frame's icon name: "start", "web", "article", "product"; empty for none
    QString page;
    RouteArguments arg;
    QList<MenuSubEntry> sub;
    bool railDestination = true; // false for "设置", which is never a rail destination
};

// The sections in order: "开始", "网站", "文库" (only when open_article is true), "商品" (only when
// open_product is true), "设置".
QList<MenuEntry> buildMenuModel(const QJsonObject &config);
// The same from the back-end's configuration in the globals.
QList<MenuEntry> buildMenuModel();

// The section index menuIndex selects: a negative value counts from the end (-1 is "设置").
// None when it falls outside the model.
std::optional<int> selectedSectionIndex(const QList<MenuEntry> &model, int menuIndex);
// The rail destination to mark (an index among the sections the rail shows), or -1 for none:
// none for a negative menuIndex or one that selects no rail destination.
int markedRailIndex(const QList<MenuEntry> &model, int menuIndex);
// Whether the selected section shows a sub-panel (it exists and has sub entries). The page
// frame's back button is the round dark one when a section is selected and shows none.
bool showsSubPanel(const QList<MenuEntry> &model, int menuIndex);
bool showsRoundBackButton(const QList<MenuEntry> &model, int menuIndex);
// The width the menu takes: 250 with a sub-panel, 70 without. The bottom bar is as wide as the
// window less this.
int menuWidth(const QList<MenuEntry> &model, int menuIndex);

// A rail destination pressed: does nothing and answers false while the session key is empty;
// otherwise sets menuIndex to index and menuSubIndex to 0 and resets the navigation to the
// section's page with its arg. A negative index counts from the end (-1 opens "设置").
bool openMenuSection(const QList<MenuEntry> &model, int index);
// A sub-panel entry of the selected section pressed: sets menuSubIndex to index and resets the
// navigation to the entry's page with its arg (menuIndex stays). False when there is no such
// entry.
bool openMenuSubEntry(const QList<MenuEntry> &model, int index);

// The rail's header and foot.
struct SideMenuState
{
    QList<MenuEntry> sections;
    QString logoUrl;                    // the configuration's logo; empty: the built-in logo
    bool logoOpensSite = false;         // site_url is not empty: pressing the logo runs openSiteUrl
    bool showsFirstAdminButton = false; // adminInfo.id is 0
    bool showsSignOut = false;          // a signed-in administrator (id not 0)
    bool showsSettingsButton = false;   // beside sign-out: openMenuSection(sections, -1)
    bool showsVersionTag = true;        // hidden only when show_version is false
    QString versionText;                // "v" + appVersion
};
SideMenuState sideMenuState(const QJsonObject &config, const QJsonObject &admin);
// From the globals.
SideMenuState sideMenuState();

// One press on the version tag: "当前版本：v" + appVersion + "\n" + "最新版本：v" + latestVersion + "\n".
QString versionToastText();

/*
 * Lets the screen tests state what a page shows as short strings and act on it through the widgets
 * a person would use. The readers find widgets by object name and join their texts, so one
 * comparison covers a whole column or dialog; the actions type and click. Builders for site
 * records and their reply supply the matching back-end data. The finders mostly do not check for
 * null, so the page must already be built when they are called.
 */
#pragma once

#include "servers_ui/servers_ui_fixture.h"

#include "codes/ad_code.h"
#include "codes/ui/carrying_sites_column.h"
#include "common/style/tap_area.h"
#include "common/lists/empty_state_view.h"
#include "common/forms/header_search.h"
#include "common/lists/paged_tile_grid.h"
#include "common/lists/tile_grid.h"
#include "frame/page_frame.h"

#include <QToolButton>

// What the ad code and link group screens show, read as a person would.

inline QString pageTitle(QWidget *page)
{
    // A null page or one without a frame gives an empty title, so a failed navigation shows as a
    // failed comparison and not as a crash.
    auto *frame = page ? page->findChild<PageFrame *>() : nullptr;
    return frame && frame->titleLabel() ? frame->titleLabel()->text() : QString();
}

// The names on the tiles of a code list, in order.
inline QStringList tileNames(QWidget *page)
{
    QStringList names;
    auto *grid = page->findChild<TileGrid *>(QStringLiteral("codeTileGrid"));
    // A tile counts unless it was itself hidden. Tiles on a page that is covered by another are
    // not visible but still count, so the list can be read at any time.
    for (QWidget *tile : grid->tiles()) {
        if (tile->isVisible() || !tile->isHidden())
            names.append(tile->findChild<TextLabel *>(QStringLiteral("codeTileName"))->text());
    }
    return names;
}

// The index counts the grid's tiles including hidden ones, which tileNames() skips. The two agree
// as long as no earlier tile is hidden.
inline void clickTile(QWidget *page, int index)
{
    auto *grid = page->findChild<TileGrid *>(QStringLiteral("codeTileGrid"));
    click(grid->tiles().at(index)->findChild<QWidget *>(QStringLiteral("codeTileTap")));
}

// Scope decides which search field is used: pass the column to search the carrying sites, or the
// list page to search the codes.
inline void search(QWidget *scope, const QString &text)
{
    auto *field = scope->findChild<HeaderSearch *>();
    typeInto(field->input(), text);
    click(field->button());
}

// The carrying-sites column: what it says, and the titles of its tiles.
inline QString sitesState(CarryingSitesColumn *sites)
{
    if (!sites->findChild<QWidget *>(QStringLiteral("carryingSitesContent"))->isVisibleTo(sites))
        return sites->findChild<EmptyStateView *>(QStringLiteral("carryingSitesEmpty"))->title();
    // The titles come from the grid's rows and not from its tiles, so sites scrolled out of view
    // are included. The result looks like "当前代码已插入1个网站|站2".
    QStringList out{sites->findChild<TextLabel *>(QStringLiteral("carryingSitesTotal"))->text()};
    for (const QJsonValue &row : sites->grid()->rows())
        out.append(row.toObject().value(QStringLiteral("title")).toString());
    return out.join(u'|');
}

inline QJsonObject site(qint64 id, const QString &title)
{
    return QJsonObject{{"id", id}, {"title", title}, {"domain", QJsonArray{QString(title + ".example"), QString("www." + title + ".example")}}};
}

// The total is independent of the sites listed. A total above their number tells the page that
// more can be loaded.
inline QByteArray sitesReply(qint64 total, const QJsonArray &sites)
{
    return json(QJsonObject{{"code", 0}, {"msg", ""}, {"total", total}, {"web_list", sites}});
}

// The confirmation on top, its message, and its confirm button pressed.
inline QString confirmShown()
{
    // Reads as "title/message", or empty when no dialog appears, so a missing question fails the
    // caller's comparison.
    auto *alert = waitForDialog<AlertDialog>(QStringLiteral("confirmDialog"));
    if (!alert)
        return {};
    auto *title = child<TextLabel>(alert, QStringLiteral("confirmTitle"));
    auto *message = child<TextLabel>(alert, QStringLiteral("confirmMessage"));
    return (title ? title->text() : QString()) + u'/' + (message ? message->text() : QString());
}

inline void confirmTop()
{
    auto *alert = waitForDialog<AlertDialog>(QStringLiteral("confirmDialog"));
    if (alert)
        click(child<QPushButton>(alert, QStringLiteral("confirmButton")));
}

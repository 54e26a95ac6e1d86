/*
 * Gives tests plain screens to navigate between: an empty body in a real page frame, which
 * remembers the route name and arguments it was opened with. definition wraps the making of such a
 * screen in a factory, and the install functions add these definitions to the route registry,
 * which has to happen before a test opens the routes.
 */
#include "support/quiet_screen.h"

#include "base/json_read.h"
#include "frame/page_frame.h"

#include <QVBoxLayout>

QuietScreen::QuietScreen(const QString &routeName, const QJsonObject &arguments, QWidget *parent)
    : QWidget(parent), m_routeName(routeName), m_arguments(arguments)
{
    setObjectName(QStringLiteral("quietScreen"));
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("quietBody"));
    const QString title = JsonRead::text(arguments.value(QStringLiteral("title")));
    // Without a title argument, the route name serves as the title.
    m_frame = new PageFrame(body, {.title = title.isEmpty() ? routeName : title,
                                   .hideBackButton = JsonRead::boolean(
                                       arguments.value(QStringLiteral("hide_back_button")), false)});
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_frame);
}

RouteDefinition QuietScreen::definition(const QString &name, RouteArgumentRule rule, const QJsonObject &defaults)
{
    // The factory runs after definition has returned, so it keeps its own copy of name.
    return {name, rule, defaults,
            [name](const QJsonObject &arguments) -> QWidget * { return new QuietScreen(name, arguments); }};
}

void QuietScreen::install()
{
    for (const QString &name : {route, otherRoute, thirdRoute})
        RouteRegistry::add(definition(name));
}

void QuietScreen::installAsHome()
{
    RouteRegistry::add(definition(RouteRegistry::homeRoute, RouteArgumentRule::DefaultMap,
                                  {{QStringLiteral("scroll_to"), QString()}}));
}

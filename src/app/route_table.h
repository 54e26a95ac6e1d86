#pragma once

#include "common/route_registry.h"

#include <QList>

// The 35 routes of the client, name to screen. A route whose screen is not built yet opens a
// placeholder screen showing its name and arguments; the work that builds the screen puts its
// constructor in place of the placeholder here, which marks the route as built.
QList<RouteDefinition> buildRouteTable();
// Fills the route registry from buildRouteTable().
void installRouteTable();

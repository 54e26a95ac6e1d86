#pragma once

#include "common/navigation/route_registry.h"

#include <QList>

// The 35 routes of the client, name to screen. A name missing from the table opens the home
// screen without arguments (generateRoute).
QList<RouteDefinition> buildRouteTable();
// Fills the route registry from buildRouteTable().
void installRouteTable();

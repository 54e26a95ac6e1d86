/*
 * Free functions that open, close and query screens by forwarding to the current Navigator.
 * Opening, resetting and replacing create a navigator when there is none, whereas closing then
 * does nothing to screens and the queries return empty values. Dialog layers are reached through
 * the installed hooks, which closeRoute and resetToRoute call before touching the navigator.
 */
#include "common/navigation/navigation.h"

#include "common/navigation/navigator.h"

namespace {

Navigation::LayerHooks &hooks()
{
    static Navigation::LayerHooks layerHooks;
    return layerHooks;
}

// The navigator of the main window; without a window (a bare test) one is made on demand.
Navigator *navigator()
{
    if (Navigator *current = Navigator::current())
        return current;
    auto *fallback = new Navigator;
    // Nothing here keeps the pointer: the window deletes itself on close, and later calls find it
    // through Navigator::current().
    fallback->setAttribute(Qt::WA_DeleteOnClose);
    fallback->resize(1024, 750);
    fallback->show();
    return fallback;
}

} // namespace

void Navigation::setLayerHooks(LayerHooks layerHooks)
{
    hooks() = std::move(layerHooks);
}

QCoro::Task<QJsonValue> openRoute(const QString &name, RouteArguments arguments)
{
    // The name is a reference, so it is read before the first suspension and not after it.
    const PendingResult closed = navigator()->push(name, arguments);
    const QJsonValue result = co_await closed;
    co_return result;
}

void resetToRoute(const QString &name, RouteArguments arguments)
{
    if (hooks().closeAllLayers)
        hooks().closeAllLayers();
    navigator()->reset(name, arguments);
}

void replaceRoute(const QString &name, RouteArguments arguments)
{
    navigator()->replaceTop(name, arguments);
}

void closeRoute(const QJsonValue &result)
{
    // True means a dialog took the result, so the screen below stays open.
    if (hooks().closeTopLayer && hooks().closeTopLayer(result))
        return;
    if (Navigator *current = Navigator::current())
        current->pop(result);
}

QString currentRouteName()
{
    const Navigator *current = Navigator::current();
    return current ? current->topName() : QString();
}

QJsonObject currentRouteArguments()
{
    const Navigator *current = Navigator::current();
    return current ? current->topArguments() : QJsonObject();
}

bool canCloseRoute()
{
    const Navigator *current = Navigator::current();
    return current && current->canPop();
}

QWidget *currentScreen()
{
    const Navigator *current = Navigator::current();
    return current ? current->topScreen() : nullptr;
}

bool isScreenOpen(const QWidget *screen)
{
    const Navigator *current = Navigator::current();
    return current && current->holds(screen);
}

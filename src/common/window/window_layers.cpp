/*
 * Creates the dialog and overlay layers on a host widget and gives navigation the functions that
 * close dialogs. Lookup goes through DialogStack::current(), so layers are created on demand when
 * no stack exists yet.
 */
#include "common/window/window_layers.h"

#include "common/navigation/navigation.h"
#include "common/dialogs/dialog_layer.h"
#include "common/dialogs/dialog_stack.h"
#include "common/overlay/overlay_layer.h"

#include <QApplication>
#include <QWidget>

namespace {

bool closeTopDialog(const QJsonValue &result)
{
    DialogLayer *dialog = topDialog();
    if (!dialog)
        return false;
    dialog->finish(result);
    return true;
}

// Prefers the active window, then a visible top-level of plain Window type, which leaves out
// popups, tooltips and dialogs.
QWidget *fallbackHost()
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *widget : windows) {
        if (widget->isVisible() && widget->windowType() == Qt::Window)
            return widget;
    }
    auto *window = new QWidget;
    window->setObjectName(QStringLiteral("layerHostWindow"));
    // The window has no parent, so closing it is what deletes it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->resize(1024, 750);
    window->show();
    return window;
}

} // namespace

void installWindowLayers(QWidget *area)
{
    new DialogStack(area);
    new OverlayLayer(area);
    Navigation::setLayerHooks({&closeTopDialog, &closeAllDialogs});
}

DialogStack *ensureWindowLayers()
{
    if (DialogStack *stack = DialogStack::current())
        return stack;
    installWindowLayers(fallbackHost());
    return DialogStack::current();
}

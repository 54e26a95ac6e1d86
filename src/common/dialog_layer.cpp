// Interim dialog host: dialogs become children of the active window, until the window shell
// provides its layer stack.
#include "common/dialog_layer.h"

#include <QApplication>
#include <QCoroSignal>
#include <QPointer>

namespace {
// Newest last. A dialog destroyed without finish() leaves a null entry here, which topDialog()
// sweeps out before it looks at the end.
QList<QPointer<DialogLayer>> g_open;

QWidget *hostWindow()
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && !qobject_cast<DialogLayer *>(widget))
            return widget;
    }
    return nullptr;
}
} // namespace

DialogLayer::DialogLayer(QWidget *parent) : QWidget(parent) {}

DialogLayer::~DialogLayer()
{
    // A layer deleted without finish(), for example along with its host, still reports, so
    // showDialog() is not left waiting.
    if (!m_finished) {
        m_finished = true;
        emit finished(QJsonValue(QJsonValue::Undefined));
    }
}

void DialogLayer::finish(const QJsonValue &result)
{
    if (m_finished)
        return;
    // Both the flag and the list are updated before the signal, because a slot may call finish()
    // or topDialog() again.
    m_finished = true;
    g_open.removeAll(this);
    emit finished(result);
    hide();
    deleteLater();
}

QCoro::Task<QJsonValue> showDialog(DialogLayer *dialog)
{
    if (QWidget *host = hostWindow()) {
        // setParent() hides a widget, so show() has to come later.
        dialog->setParent(host);
        dialog->setGeometry(host->rect());
    }
    g_open.append(dialog);
    dialog->show();
    dialog->raise();
    const QJsonValue result = co_await qCoro(dialog, &DialogLayer::finished);
    co_return result;
}

DialogLayer *topDialog()
{
    g_open.removeAll(nullptr);
    return g_open.isEmpty() ? nullptr : g_open.last().data();
}

void closeAllDialogs()
{
    // Each finish() takes its dialog off the list, which ends the loop.
    while (DialogLayer *dialog = topDialog())
        dialog->finish();
}

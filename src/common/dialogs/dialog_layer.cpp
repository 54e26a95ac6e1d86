/*
 * Carries one dialog from opening to its result. A dialog is opened through the window layers,
 * handles Esc, Enter and Tab itself, and ends in finish(), which reports the result and then has
 * the widget deleted later. m_finished only ever goes from false to true, which keeps the result
 * from being reported twice. The last three free functions work on the current DialogStack and
 * find nothing open when there is none.
 */
#include "common/dialogs/dialog_layer.h"

#include "common/dialogs/dialog_stack.h"
#include "common/window/window_layers.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>

namespace {

bool takesTabFocus(const QWidget *widget, const QWidget *dialog)
{
    return widget->isEnabled() && widget->isVisibleTo(dialog) && (widget->focusPolicy() & Qt::TabFocus);
}

} // namespace

DialogLayer::DialogLayer(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
}

DialogLayer::~DialogLayer()
{
    // The subclass part is already gone here, so resultWithoutSave() can't be asked and listeners
    // get an undefined value.
    if (!m_finished) {
        m_finished = true;
        emit finished(QJsonValue(QJsonValue::Undefined));
        m_result.complete();
    }
}

void DialogLayer::finish(const QJsonValue &given)
{
    if (m_finished)
        return;
    // Set before the signal, so a slot that calls finish() again returns at the guard above.
    m_finished = true;
    const QJsonValue result = given.isUndefined() ? resultWithoutSave() : given;
    emit finished(result);
    m_result.complete(result);
    hide();
    // In a stack the mask is the parent and takes the dialog with it when it is deleted; a dialog
    // outside any stack has to delete itself.
    if (DialogStack *stack = DialogStack::holding(this))
        stack->remove(this);
    else
        deleteLater();
}

void DialogLayer::setMaskColor(const QColor &color)
{
    m_maskColor = color;
    if (parentWidget())
        parentWidget()->update();
}

void DialogLayer::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        if (m_closesOnEscape)
            finish();
        event->accept();
        return;
    case Qt::Key_Enter:
    case Qt::Key_Return: {
        const QList<QPushButton *> buttons = findChildren<QPushButton *>();
        for (QPushButton *button : buttons) {
            if (button->isDefault() && button->isEnabled() && button->isVisibleTo(this)) {
                button->click();
                break;
            }
        }
        event->accept();
        return;
    }
    default:
        QWidget::keyPressEvent(event);
    }
}

bool DialogLayer::focusNextPrevChild(bool next)
{
    // Tab cycles through the dialog's own controls and never leaves it.
    QList<QWidget *> chain;
    for (QWidget *widget = nextInFocusChain(); widget && widget != this; widget = widget->nextInFocusChain()) {
        if (isAncestorOf(widget) && takesTabFocus(widget, this))
            chain.append(widget);
    }
    if (chain.isEmpty())
        return true;
    QWidget *focus = focusWidget();
    qsizetype index = chain.indexOf(focus);
    if (index < 0)
        index = next ? -1 : 0;
    // Adding the size keeps the sum from going negative: with 3 controls, Tab from 2 gives
    // (2+1+3)%3 = 0 and Backtab from 0 gives 2. When no control has the focus, Tab starts at the
    // first and Backtab at the last.
    index = (index + (next ? 1 : -1) + chain.size()) % chain.size();
    chain.at(index)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void DialogLayer::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void openDialog(DialogLayer *dialog)
{
    if (!dialog || dialog->isFinished())
        return;
    ensureWindowLayers()->open(dialog);
}

QCoro::Task<QJsonValue> showDialog(DialogLayer *dialog)
{
    if (!dialog)
        co_return QJsonValue(QJsonValue::Undefined);
    // Taken before opening, so the wait needs nothing from the dialog, which finish() sends to
    // deletion.
    const PendingResult closed = dialog->result();
    openDialog(dialog);
    const QJsonValue result = co_await closed;
    co_return result;
}

DialogLayer *topDialog()
{
    DialogStack *stack = DialogStack::current();
    return stack ? stack->top() : nullptr;
}

void closeAllDialogs()
{
    // Ends because top() skips finished dialogs.
    while (DialogLayer *dialog = topDialog())
        dialog->finish();
}

int openDialogCount()
{
    DialogStack *stack = DialogStack::current();
    return stack ? stack->count() : 0;
}

#pragma once

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

// What the tool tip of a widget shows when the pointer rests on it: the widget is asked for its
// tool tip as the toolkit asks it, and the shown label's text is read the way the label draws
// it (markup as rich text, anything else literally).
inline QString shownToolTip(QWidget *widget)
{
    if (!widget)
        return {};
    QToolTip::hideText();
    const QPoint at(widget->width() / 2, widget->height() / 2);
    QHelpEvent event(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
    QString shown;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *label = qobject_cast<QLabel *>(top);
        if (!label || top->objectName() != QLatin1String("qtooltip_label") || !label->isVisible())
            continue;
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        if (rich) {
            QTextDocument document;
            document.setHtml(label->text());
            shown = document.toPlainText();
        } else {
            shown = label->text();
        }
    }
    QToolTip::hideText();
    return shown;
}

/*
 * Keeps a row of widgets laid over the top edge of a box by following the box's resize events.
 */
#include "sites/ui/script_bar.h"

#include "common/style/text_label.h"

#include <QEvent>
#include <QHBoxLayout>

ScriptBar::ScriptBar(QWidget *box, TextLabel *text) : QWidget(box), m_box(box), m_row(new QHBoxLayout(this))
{
    setAttribute(Qt::WA_StyledBackground);
    m_row->setContentsMargins(15, 0, 15, 0);
    m_row->addWidget(text, 1, Qt::AlignVCenter);
    box->installEventFilter(this);
}

bool ScriptBar::eventFilter(QObject *watched, QEvent *event)
{
    // A box 400 px wide gives a bar 398 px wide at (1, 1), one pixel in from the box's edges.
    if (watched == m_box && event->type() == QEvent::Resize)
        setGeometry(1, 1, m_box->width() - 2, barHeight);
    return QWidget::eventFilter(watched, event);
}

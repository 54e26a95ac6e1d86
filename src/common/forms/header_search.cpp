/*
 * Builds the pieces of a screen's header: a search field with a button over its right end, an add
 * button and a fixed gap. The search button is in no layout, so an event filter on the input
 * places it at each resize. Edits and button presses reach the owner through separate callbacks.
 */
#include "common/forms/header_search.h"

#include "common/pictures/icons.h"
#include "common/style/style.h"
#include "common/forms/text_input.h"
#include "common/style/ui_helpers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

HeaderSearch::HeaderSearch(HeaderSearchOptions options, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("headerSearch"));
    // The wide right padding keeps typed text from running under the button.
    m_input = new TextInput({
        .hint = options.hint,
        .onChange = std::move(options.onChange),
        .fontSize = 13,
        .padding = QMargins(10, 7, 34, 7),
    });
    m_input->setObjectName(QStringLiteral("searchInput"));
    m_button = UiHelpers::smallIconButton(commonIcon(QStringLiteral("search"), Style::indigo),
                                          std::move(options.onSearch), QString(), 28, 20);
    m_button->setObjectName(QStringLiteral("searchButton"));
    m_button->setParent(m_input);
    m_input->installEventFilter(this);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_input);
    if (options.width > 0)
        setFixedWidth(options.width);
}

QString HeaderSearch::text() const
{
    return m_input->text();
}

bool HeaderSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_input && event->type() == QEvent::Resize)
        placeButton();
    return QWidget::eventFilter(watched, event);
}

void HeaderSearch::placeButton()
{
    // With an input 270 wide and a button 28 wide, x is 270 - 28 - 4 = 238, which leaves 4 free at
    // the right.
    m_button->move(m_input->width() - m_button->width() - 4, (m_input->height() - m_button->height()) / 2);
}

QPushButton *headerAddButton(const QString &text, const QString &tooltip, const QString &objectName)
{
    auto *button = new QPushButton(commonIcon(QStringLiteral("add"), Qt::white), text);
    button->setObjectName(objectName);
    button->setToolTip(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// With a spacing of 10, for example, a width of 30 gives a widget 10 wide, and a width under 20
// gives 0.
QWidget *headerGap(int width)
{
    auto *gap = new QWidget;
    gap->setObjectName(QStringLiteral("headerGap"));
    // The row puts its spacing on both sides of the gap.
    gap->setFixedWidth(std::max(0, width - 2 * Style::headerSpacing));
    return gap;
}

/*
 * Builds a row of push buttons, one per tab, and marks the one whose value is current. A click
 * just passes the tab's value to the owner's callback; the mark moves when setCurrent runs, which
 * the constructor also uses for the starting value.
 */
#include "common/forms/toggle_tabs.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>

ToggleTabs::ToggleTabs(const QList<Tab> &tabs, const QString &current,
                       std::function<void(const QString &)> onTap, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("toggleTabs"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const Tab &tab : tabs) {
        auto *button = new QPushButton(tab.label, this);
        button->setObjectName(QStringLiteral("tab_") + tab.value);
        button->setProperty("toggleTab", true);
        button->setCursor(Qt::PointingHandCursor);
        const QString value = tab.value;
        connect(button, &QPushButton::clicked, this, [onTap, value] {
            if (onTap)
                onTap(value);
        });
        layout->addWidget(button);
        m_buttons.append({tab.value, button});
    }
    layout->addStretch(1);
    setCurrent(current);
}

// A value that matches no tab leaves every button unmarked, yet is still kept as the current one.
void ToggleTabs::setCurrent(const QString &value)
{
    m_current = value;
    for (const auto &[tabValue, button] : std::as_const(m_buttons)) {
        button->setProperty("selected", tabValue == value);
        // Style sheet rules on a dynamic property are not applied again when it changes, so the
        // button is polished anew.
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
}

QPushButton *ToggleTabs::button(const QString &value) const
{
    for (const auto &[tabValue, button] : m_buttons) {
        if (tabValue == value)
            return button;
    }
    return nullptr;
}

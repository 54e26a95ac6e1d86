#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;

// Two or more tab buttons side by side; the one of the current value is drawn filled in the
// theme colour with white text. A tap on any of them (the current one too) runs the owner's
// action with its value; the owner then sets the current value.
class ToggleTabs final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ToggleTabs)

public:
    struct Tab
    {
        QString value;
        QString label;
    };

    ToggleTabs(const QList<Tab> &tabs, const QString &current, std::function<void(const QString &)> onTap,
               QWidget *parent = nullptr);

    QString current() const { return m_current; }
    void setCurrent(const QString &value);
    // The button of a value (object name "tab_" + value), or none.
    QPushButton *button(const QString &value) const;

private:
    QList<std::pair<QString, QPushButton *>> m_buttons;
    QString m_current;
};

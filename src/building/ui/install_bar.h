#pragma once

#include <QWidget>

class QPushButton;
class TextLabel;

// The bottom bar of the install and AI building screens: the install button, then the text
// that counts the websites about to be installed.
class InstallBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstallBar)

public:
    explicit InstallBar(const QString &buttonText, QWidget *parent = nullptr);

    QPushButton *button() const { return m_button; }
    TextLabel *count() const { return m_count; }

private:
    QPushButton *m_button;
    TextLabel *m_count;
};

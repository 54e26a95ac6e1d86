#pragma once

#include "common/dialogs/dialog_layer.h"

class QPushButton;
class QVBoxLayout;

// An alert in one of the two shared styles: a title, a description and/or a content view, and
// a row of buttons. It slides in from the top and sits in the centre of the window.
class AlertDialog : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AlertDialog)

public:
    enum class Style {
        Plain,   // alertStyle: no close button of its own, 40/24 space around
        Closable // closableAlertStyle: a close button in its corner (closes with no result)
    };

    AlertDialog(Style style, const QString &title, const QString &description = {}, QWidget *parent = nullptr);

    Style style() const { return m_style; }
    // A view shown below the description (a text input, for example).
    void setContent(QWidget *content);
    // Adds a button to the row; the caller connects clicked and decides whether it closes.
    QPushButton *addButton(const QString &text, bool primary = false);

private:
    Style m_style;
    QVBoxLayout *m_body = nullptr;
    QWidget *m_buttonRow = nullptr;
};

#pragma once

#include "common/forms/form_field.h"

#include <QMargins>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QLineEdit;
class QPlainTextEdit;

// What the owner gives a TextInput (defaults as most forms use them).
struct TextInputOptions
{
    QString hint{};          // shown while the field is empty
    bool readOnly = false;   // the text cannot be edited (the field can still be tapped)
    QString initialText{};   // the text the field starts with
    int maxLines = 1;        // visible lines; 1 is a single-line field
    bool hiddenText = false; // masked (secrets), with a button that shows the text
    // Given the text, answers nothing when it is acceptable or the message to show.
    std::function<std::optional<QString>(const QString &text)> valueCheck{};
    std::function<void()> onTap{};                       // run when the field is clicked
    std::function<void(const QString &text)> onChange{}; // the new text after each edit
    // Whether the field keeps its own text when the owner updates it (setInitialText).
    bool keepText = true;
    int fontSize = 14; // 13 in search fields
    QMargins padding{15, 15, 15, 15};
    // Multi-line box: a box of boxHeight filling the width; lines do not wrap, long lines run
    // on to the right and the box scrolls both ways; its text is never cut.
    bool boxed = false;
    int boxHeight = 240;
};

// A text field of a form. Invalid input is reported as every FormField does (info toast).
class TextInput final : public FormField
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextInput)

public:
    using ValueCheck = std::function<std::optional<QString>(const QString &text)>;

    explicit TextInput(TextInputOptions options = {}, QWidget *parent = nullptr);

    QString text() const;
    // Shows text with the cursor at its end (does not run on change).
    void setText(const QString &text);

    // The owner's update: the initial text as it now stands. With keep text off the field
    // shows it (cursor at the end) unless it already does; with keep text on the typed text
    // stays. Either way a field in Continuous mode is checked again.
    void setInitialText(const QString &text);
    QString initialText() const { return m_options.initialText; }

    void setHint(const QString &hint);
    void setReadOnly(bool readOnly);
    void setValueCheck(ValueCheck check) { m_options.valueCheck = std::move(check); }
    void setOnChange(std::function<void(const QString &)> onChange)
    {
        m_options.onChange = std::move(onChange);
    }
    void setOnTap(std::function<void()> onTap) { m_options.onTap = std::move(onTap); }

    // Hidden text: whether the characters are masked now (the reveal action flips it).
    bool isTextMasked() const;
    void setTextMasked(bool masked);
    QAction *revealAction() const { return m_reveal; }

    // The editing view: a QLineEdit for one line, a QPlainTextEdit otherwise.
    QWidget *editor() const;
    QLineEdit *lineEdit() const { return m_line; }
    QPlainTextEdit *textEdit() const { return m_plain; }
    // Whether the mouse pointer is hidden over the field (while typing).
    bool isPointerHidden() const { return m_pointerHidden; }

protected:
    std::optional<QString> valueMessage() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void onUserEdit(const QString &text);
    void setEditorText(const QString &text);
    void setPointerHidden(bool hidden);
    QWidget *pointerWidget() const;

    TextInputOptions m_options;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_plain = nullptr;
    QAction *m_reveal = nullptr;
    bool m_settingText = false;
    bool m_pointerHidden = false;
};

#pragma once

#include <QString>
#include <QWidget>

#include <optional>

// Base of the input controls of a form (TextInput, NumberStepper, DropdownSelect): one way of
// reporting invalid input. An invalid field is marked by its red border and its message is
// shown once as a toast, never as text under the field.
//
// Check mode: Off until a check fails, then Continuous (checked again on every change and
// every update by the owner) until the field loses the keyboard focus.
class FormField : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FormField)

public:
    enum class CheckMode { Off, Continuous };

    CheckMode checkMode() const { return m_mode; }
    // Whether the field shows the red border.
    bool isMarkedInvalid() const { return m_invalid; }

    // One form check of this field (FormValidator runs it for every field of a form, in
    // order). Answers whether the value is acceptable. A failing field toasts its message
    // (when it is not empty and the mode was Off, or always for a control that toasts again
    // while continuous) and gets the red border; while the overlay already shows something,
    // nothing is shown, so a form check raises one toast, but the answer is still false.
    bool validate();
    // Back to how a field starts: no red border, checked again only by the next form check
    // (a field that now shows another record, as a recycled card's does).
    void clearMark();

protected:
    enum class ToastKind { Info, Error };

    FormField(ToastKind toastKind, QWidget *parent);

    // The value check for the current value: none when acceptable, else the message.
    virtual std::optional<QString> valueMessage() = 0;
    // The rectangle the border is drawn around (the whole control by default).
    virtual QRect frameRect() const { return rect(); }

    // The check after a change or an update by the owner: runs only in Continuous mode.
    void recheck();
    void setCheckMode(CheckMode mode) { m_mode = mode; }
    // DropdownSelect toasts a non-empty message again at every check while Continuous.
    void setToastsAgainWhileContinuous(bool again) { m_toastAgain = again; }
    // The editor whose focus draws the focused border; losing it ends Continuous mode.
    void watchFocus(QWidget *editor);
    bool editorHasFocus() const;

    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool runCheck(bool formCheck);
    void setMarkedInvalid(bool invalid);

    ToastKind m_toastKind;
    CheckMode m_mode = CheckMode::Off;
    bool m_toastAgain = false;
    bool m_invalid = false;
    QWidget *m_editor = nullptr;
};

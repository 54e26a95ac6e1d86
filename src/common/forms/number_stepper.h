#pragma once

#include "common/forms/form_field.h"

#include <QString>

#include <functional>
#include <optional>

class QLineEdit;
class QToolButton;

// What the owner gives a NumberStepper.
struct NumberStepperOptions
{
    QString hint{};
    QString initialText{}; // a whole number or empty
    // Typed numbers below it are refused, unless it is 0; the down arrow stops at it; an empty
    // field counts as it.
    qint64 minimum = 1;
    // Given the number, answers nothing or a message. Owners also store the value here: it
    // runs at every form check and after every arrow step.
    std::function<std::optional<QString>(qint64 value)> valueCheck{};
    std::function<void(qint64 value)> onChange{}; // an accepted typed value or an arrow step
    // Whether the field keeps its own text when the owner updates it (setInitialText).
    bool keepText = true;
};

// A whole-number field with up and down arrows at its right. Invalid input is reported as
// every FormField does, by the error toast.
class NumberStepper final : public FormField
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NumberStepper)

public:
    explicit NumberStepper(NumberStepperOptions options = {}, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    // The owner's update, as TextInput::setInitialText.
    void setInitialText(const QString &text);
    QString initialText() const { return m_options.initialText; }
    qint64 minimum() const { return m_options.minimum; }
    void setValueCheck(std::function<std::optional<QString>(qint64)> check)
    {
        m_options.valueCheck = std::move(check);
    }
    void setOnChange(std::function<void(qint64)> onChange) { m_options.onChange = std::move(onChange); }

    void stepUp();
    void stepDown();

    QLineEdit *lineEdit() const { return m_line; }
    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }

protected:
    std::optional<QString> valueMessage() override;
    QRect frameRect() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onUserEdit(const QString &text);
    void setEditorText(const QString &text);
    void applyStep(qint64 value);
    static std::optional<qint64> wholeNumber(const QString &text);

    NumberStepperOptions m_options;
    QWidget *m_box = nullptr;
    QLineEdit *m_line = nullptr;
    QToolButton *m_up = nullptr;
    QToolButton *m_down = nullptr;
};

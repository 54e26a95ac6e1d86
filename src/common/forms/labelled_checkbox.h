#pragma once

#include <QCoroTask>
#include <QWidget>

#include <functional>

class QCheckBox;

// What the owner gives a LabelledCheckbox.
struct LabelledCheckboxOptions
{
    bool value = false;
    int boxSize = 18;
    QWidget *label = nullptr; // any view, usually a text; tappable like the box
    std::function<void(bool value)> onChange{};
    // Given the new value after a click; answers true to keep it, false to turn the box back.
    std::function<QCoro::Task<bool>(bool value)> onChangeAsync{};
    bool disabled = false; // the box ignores clicks and the label is not tappable
    // setValue shows the owner's value at every update, an unchanged one too, so a box whose
    // click the owner turned down goes back at its next update (the content screens' boxes).
    bool followsEveryUpdate = false;
};

// A check box with a tappable label 5 to its right. A click shows the new state at once.
class LabelledCheckbox final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LabelledCheckbox)

public:
    explicit LabelledCheckbox(LabelledCheckboxOptions options = {}, QWidget *parent = nullptr);

    // The value shown.
    bool value() const;
    // The owner's update: with followsEveryUpdate the box shows ownerValue; otherwise it shows
    // it only when it differs from the value of the previous update, and keeps what the user
    // made it show.
    void setValue(bool ownerValue);
    void setDisabled(bool disabled);

    QCheckBox *box() const { return m_box; }
    QWidget *label() const { return m_label; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onBoxClicked(bool checked);
    QCoro::Task<> applyClick(bool value);
    void showValue(bool value);

    LabelledCheckboxOptions m_options;
    QCheckBox *m_box = nullptr;
    QWidget *m_label = nullptr;
    bool m_ownerValue = false;
};

#pragma once

#include <QWidget>

class QHBoxLayout;
class TextLabel;

// The bar over the top edge of a batch screen's text box: a row across the box, kept at its
// width as the box resizes. The box leaves room for it with a top padding of barHeight.
class ScriptBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScriptBar)

public:
    static constexpr int barHeight = 37;

    // The bar of box (its parent), with text at the left taking the free width; more views go
    // to row().
    ScriptBar(QWidget *box, TextLabel *text);

    QHBoxLayout *row() const { return m_row; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_box;
    QHBoxLayout *m_row;
};

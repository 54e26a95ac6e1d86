#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QWidget>

#include <functional>

class LabelledCheckbox;
class QHBoxLayout;
class TapArea;

// The bottom bar of a list with a selection (55 high in the page frame): the "全选" box with
// its bold label at the left ("selectAllBox"), then the actions the screen adds in order.
class SelectionBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SelectionBar)

public:
    // onSelectAll gets the box's new value; the box then shows what the owner gives it.
    SelectionBar(const QString &objectName, std::function<void(bool on)> onSelectAll, QWidget *parent = nullptr);

    LabelledCheckbox *selectAllBox() const { return m_selectAll; }
    // The row the actions go into (after the box).
    QHBoxLayout *row() const { return m_row; }
    // A tappable action: the icon (none when null) and the text in one colour, space before it.
    TapArea *addAction(const QString &text, const QColor &color, std::function<void()> onTap,
                       const QString &objectName, const QIcon &icon = {}, const QString &tooltip = {},
                       int spaceBefore = 15);

private:
    LabelledCheckbox *m_selectAll = nullptr;
    QHBoxLayout *m_row = nullptr;
};

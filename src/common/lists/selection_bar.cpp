/*
 * Lays out a horizontal row holding a select-all checkbox and, after it, the tappable actions. The
 * constructor closes the row with a stretch and addAction inserts in front of it, so actions line
 * up from the left in call order and spare width stays at the right.
 */
#include "common/lists/selection_bar.h"

#include "common/forms/labelled_checkbox.h"
#include "common/style/tap_area.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {
constexpr int kIconSize = 18;
} // namespace

SelectionBar::SelectionBar(const QString &objectName, std::function<void(bool on)> onSelectAll, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    // A QWidget subclass does not paint a style sheet background unless this attribute is set.
    setAttribute(Qt::WA_StyledBackground);
    // The frame gives the bar the height its content asks for: 55 with these margins.
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(15, 10, 15, 10);
    m_row->setSpacing(0);
    // The box keeps its label beside it (5 from the box), so the bar has one fixed height.
    TextLabel *allText = UiHelpers::boldText(QStringLiteral("全选"));
    allText->setContentsMargins(5, 0, 0, 0);
    m_selectAll = new LabelledCheckbox({
        .label = allText,
        .onChange =
            [onSelectAll = std::move(onSelectAll)](bool on) {
                // Calling an empty std::function throws, so a bar built without a handler ignores
                // the toggle.
                if (onSelectAll)
                    onSelectAll(on);
            },
        .followsEveryUpdate = true,
    });
    m_selectAll->setObjectName(QStringLiteral("selectAllBox"));
    m_row->addWidget(m_selectAll);
    m_row->addSpacing(10);
    m_row->addStretch(1);
}

TapArea *SelectionBar::addAction(const QString &text, const QColor &color, std::function<void()> onTap,
                                 const QString &objectName, const QIcon &icon, const QString &tooltip,
                                 int spaceBefore)
{
    QLabel *iconView = icon.isNull() ? nullptr : UiHelpers::iconPicture(icon, kIconSize);
    TapArea *tap = UiHelpers::labelledTapRow(iconView, std::move(onTap), UiHelpers::plainText(text, {}, 1, color),
                                             QMargins(6, 4, 6, 4), tooltip, iconView ? 4 : 0);
    tap->setObjectName(objectName);
    // Before the closing stretch.
    const int at = m_row->count() - 1;
    // Spacers count as layout items: the constructor leaves 3, so the first action's space goes in
    // at 2 and its tap at 3, pushing the stretch to 4, where the next call inserts.
    m_row->insertSpacing(at, spaceBefore);
    m_row->insertWidget(at + 1, tap);
    return tap;
}

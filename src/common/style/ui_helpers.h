#pragma once

#include "common/style/style.h"

#include <QColor>
#include <QIcon>
#include <QMargins>
#include <QString>

#include <functional>

class QPushButton;
class QScrollArea;
class QLabel;
class QToolButton;
class QWidget;
class TapArea;
class TextLabel;

// The small pieces every screen and dialog repeats, so that all of them look the same. Each
// returns a view without a parent for the caller to place; the actions are connected with that
// view as context, so they die with it.
namespace UiHelpers {

using Action = std::function<void()>;

// Standard paddings of dialogs: the title row and the content below it.
inline constexpr QMargins dialogTitlePadding{25, 15, 5, 15};
inline constexpr QMargins dialogContentPadding{25, 0, 25, 25};

// Size 14, weight 700, cut with an ellipsis after maxLines (0: no limit); tappable with onTap.
TextLabel *boldText(const QString &text, Action onTap = {}, int maxLines = 1,
                    const QColor &color = Style::text87);
// Size 14; maxLines 0 wraps over as many lines as needed, 1 or more cuts with an ellipsis.
TextLabel *plainText(const QString &text, Action onTap = {}, int maxLines = 0,
                     const QColor &color = Style::grey);
// Size 12, breaking between any two characters (long domains and paths); with onTap it is
// padded 5 left and right and 2 top and bottom and tappable. The text itself is kept as given.
TextLabel *smallWrapText(const QString &text, Action onTap = {}, int maxLines = 0,
                         const QColor &color = Style::grey);
// A tappable row: leading, a gap of gapWidth (none when 0), trailing, vertically centred,
// inside padding; hovering shows the tooltip.
TapArea *labelledTapRow(QWidget *leading, Action onTap, QWidget *trailing, const QMargins &padding = {},
                        const QString &tooltip = {}, int gapWidth = 0);
// The icon drawn size across as a fixed-size picture (the leading view of a labelled tap row).
QLabel *iconPicture(const QIcon &icon, int size = 18);
// An icon button without padding. iconSize is the icon's own size (24 when 0); the button is
// size across, or the icon's size plus 1 when size is 0.
QToolButton *smallIconButton(const QIcon &icon, Action onPress = {}, const QString &tooltip = {},
                             int size = 0, int iconSize = 0);
// The grey close cross (25 across) of a dialog's title row, with the toolkit's "close" tooltip.
// Without an action it closes the dialog on top, or else the screen on top, with no result.
QToolButton *dialogCloseButton(Action onPress = {});
// A text button whose label is padded 10 left and right and 8 top and bottom.
QPushButton *paddedTextButton(const QString &label, Action onPress);
// Size 24 with 25 of space above and 5 below: the title of a section of a page.
TextLabel *sectionTitle(const QString &text);
// A scroll area without a frame that scrolls content up and down only, content at its width.
QScrollArea *verticalScroll(QWidget *content);
// The nearest scroll area the widget sits in; null when none.
QScrollArea *enclosingScrollArea(const QWidget *widget);
// A tool tip for a text from the back-end or the user: shown as it is (markup in it is not
// drawn, line breaks stay), cut as TextLabel::shownPart cuts; empty for an empty text.
QString plainToolTip(const QString &text);

} // namespace UiHelpers

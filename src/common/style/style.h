#pragma once

#include <QColor>
#include <QMargins>
#include <QString>

// The one style sheet of the client: the palette and sizes every view uses, and the Qt style
// sheet built from them. Each area of the style sheet is its own section below.
namespace Style {

// Palette.
inline const QColor text87{0, 0, 0, 222};     // black at 87 %: titles and bold texts
inline const QColor grey{0x9E, 0x9E, 0x9E};   // mid grey: secondary texts, the close icon
inline const QColor border45{0, 0, 0, 115};   // black at 45 %: borders of fields and boxes
inline const QColor indigo{0x3F, 0x51, 0xB5}; // primary colour: focused fields
inline const QColor indigoAccent{0x53, 0x6D, 0xFE};
inline const QColor redAccent{0xFF, 0x52, 0x52};         // invalid fields, destructive buttons
inline const QColor boxBorderGrey{0x9E, 0x9E, 0x9E, 90}; // an unselected BorderedBox
inline const QColor pressInk{0, 0, 0, 25};               // press feedback of tappable areas
inline const QColor surface{0xFF, 0xFF, 0xFF};           // dialogs and cards

// Sizes (logical pixels).
inline constexpr int fieldRadius = 4;
inline constexpr qreal fieldBorder = 0.5;
inline constexpr qreal fieldBorderFocused = 1.0;
// Widest a text asks for before it wraps or cuts (it may be given more).
inline constexpr int textPreferredMaxWidth = 560;
inline constexpr int emptyIconSize = 69;
inline constexpr int dialogCloseSize = 25;

// The QSS of the form controls, text and button helpers, list dialog and confirmations.
QString controlsStyleSheet();

// Page frame: the dark rail, the light sub-panel, the header and the title strip.
inline const QColor railBackground{0x1F, 0x23, 0x36};
inline const QColor railMarked{0xFF, 0xFF, 0xFF, 31};    // the marked destination's background
inline const QColor railText{0xFF, 0xFF, 0xFF, 160};     // labels and icons not marked
inline const QColor railTextMarked{0xFF, 0xFF, 0xFF};    // the marked destination
inline const QColor subPanelBackground{0xF3, 0xF4, 0xF6};
inline const QColor subEntryText{0x42, 0x42, 0x42};
inline const QColor subEntrySelected{0xE0, 0xE3, 0xEC}; // the selected entry's background
inline const QColor dividerGrey{0xEE, 0xEE, 0xEE};
inline const QColor roundBackButton{0x21, 0x21, 0x21};
inline const QColor titleBarIcon{0x61, 0x61, 0x61};
inline constexpr int railWidth = 70;
inline constexpr int subPanelWidth = 180;
inline constexpr int titleBarHeight = 25;
inline constexpr int frameTitleSize = 18;
inline constexpr int headerSpacing = 10; // between the widgets of a screen's header row

// The QSS of the page frame, the side menu, the title strip and the sign-in screens.
QString frameStyleSheet();

// Site building: the layer over an AI-built site's card while it is being built.
inline const QColor buildingCover{0, 0, 0, 170};

} // namespace Style

/*
 * Builds two sections of the application's style sheet as text, one for the shared controls and
 * one for the page frame around them. Both functions work alike: a fixed template holds names that
 * start with @, and a run of replace calls swaps them for palette colours written by rgba, or for
 * a size. In the frame section the order of those calls matters, because some names begin with
 * another name. The functions keep no state and return a new string at each call.
 */
#include "common/style/style.h"

#include <QApplication>

namespace Style {
namespace {
// Style sheets take colours as text. Alpha is written on the 0 to 255 scale, not as a fraction:
// QColor(0x42, 0x42, 0x42) has no alpha given, so it comes out opaque as "rgba(66, 66, 66, 255)".
QString rgba(const QColor &color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}
} // namespace

// ---- Controls: texts, buttons, form controls, list dialog, confirmations ----
QString controlsStyleSheet()
{
    // The property values in these selectors must match what the widgets set, character for
    // character. Qt doesn't re-evaluate property selectors by itself when a property changes, so a
    // widget whose role changes after it was styled must be polished again. The pressed rules
    // carry one more condition than the plain role rules, so they win while the button is held
    // down.
    QString sheet = QStringLiteral(R"(
TextLabel[textRole="bold"] { font-size: 14px; font-weight: 700; }
TextLabel[textRole="plain"] { font-size: 14px; }
TextLabel[textRole="small"] { font-size: 12px; }
TextLabel[textRole="section"] { font-size: 24px; }
TextLabel[textRole="emptyTitle"] { font-size: 14px; }
TextLabel[textRole="emptySubtitle"] { font-size: 12px; }
TextLabel[textRole="dialogTitle"] { font-size: 16px; font-weight: 500; }
TextLabel[textRole="confirmTitle"] { font-size: 16px; font-weight: 500; }
TextLabel[textRole="deleteWarning"] { font-size: 15px; }

QPushButton[buttonRole="padded"] { padding: 8px 10px; }
QPushButton[buttonRole="grey"], QPushButton[buttonRole="primary"], QPushButton[buttonRole="danger"] {
    color: white; font-size: 14px; border: none; border-radius: 4px;
    min-width: 88px; min-height: 36px; padding: 0px 16px;
}
QPushButton[buttonRole="grey"] { background: @grey; }
QPushButton[buttonRole="primary"] { background: @indigoAccent; }
QPushButton[buttonRole="danger"] { background: @redAccent; }
QPushButton[buttonRole="grey"]:pressed, QPushButton[buttonRole="primary"]:pressed,
QPushButton[buttonRole="danger"]:pressed { background: @pressDark; }

QToolButton[buttonRole="icon"] { border: none; padding: 0px; margin: 0px; background: transparent; }
QToolButton[buttonRole="icon"]:pressed { background: @pressInk; border-radius: 4px; }

TextInput QLineEdit, TextInput QPlainTextEdit, NumberStepper QLineEdit {
    border: none; background: transparent; padding: 0px; color: @text87;
}
NumberStepper QToolButton { border: none; padding: 0px; background: transparent; }
NumberStepper QToolButton:pressed { background: @pressInk; border-radius: 2px; }
DropdownSelect QComboBox {
    border: none; background: transparent; padding: 13px 15px; color: @text87; font-size: 14px;
}
DropdownSelect QComboBox::drop-down { border: none; width: 28px; }
DropdownSelect QComboBox::down-arrow { image: url(:/common/icons/arrow_down.svg); width: 16px; height: 16px; }

LabelledCheckbox QCheckBox { spacing: 0px; }
LabelledCheckbox QCheckBox::indicator { border-radius: 3px; background: white; }
LabelledCheckbox QCheckBox::indicator:unchecked { border: 1px solid @border45; }
LabelledCheckbox QCheckBox::indicator:checked { border: 1px solid @indigoAccent; background: @indigoAccent;
    image: url(:/common/icons/check.svg); }
LabelledCheckbox QCheckBox::indicator:disabled { background: #EEEEEE; }
LabelledCheckbox QCheckBox::indicator:checked:disabled { border: 1px solid @grey; background: @grey; }

#dialogCard { background: @surface; border-radius: 4px; }
SelectableListDialog QListWidget { border: none; background: transparent; font-size: 14px; outline: none; }
SelectableListDialog QListWidget::item { padding: 6px 4px; color: @text87; }
SelectableListDialog QListWidget::item:hover { background: @pressInk; }
SelectableListDialog QListWidget::item:selected { background: @selectedInk; color: @text87; }
)");
    // The replacements hold only digits, commas and "rgba(...)", so no later call can match inside
    // text already filled in. A name used in the template without a call here would stay in the
    // sheet as an invalid colour.
    sheet.replace(QStringLiteral("@grey"), rgba(grey));
    sheet.replace(QStringLiteral("@indigoAccent"), rgba(indigoAccent));
    sheet.replace(QStringLiteral("@redAccent"), rgba(redAccent));
    sheet.replace(QStringLiteral("@pressInk"), rgba(pressInk));
    sheet.replace(QStringLiteral("@pressDark"), rgba(QColor(0x42, 0x42, 0x42)));
    sheet.replace(QStringLiteral("@selectedInk"), rgba(QColor(0x53, 0x6D, 0xFE, 40)));
    sheet.replace(QStringLiteral("@text87"), rgba(text87));
    sheet.replace(QStringLiteral("@border45"), rgba(border45));
    sheet.replace(QStringLiteral("@surface"), rgba(surface));
    return sheet;
}
// ---- end of Controls ----

// ---- Page frame: side menu, title strip, header; sign-in and user screens ----
QString frameStyleSheet()
{
    // The hover and marked rules of #railDestination weigh the same, so the later one wins: a
    // marked entry keeps its marked colour under the mouse. #subEntry relies on the same order for
    // its selected rule. The scroll area needs three rules because the area, its viewport and the
    // page widget each have a background; the ">" limits this to direct children, leaving widgets
    // deeper in the page alone. An id outranks a role, so #loginButton gets its 44px height even
    // if it also has a role that asks for 36px.
    QString sheet = QStringLiteral(R"(
#frameContent { background: @surface; }
#sideRail { background: @railBackground; }
#subPanel { background: @subPanelBackground; }
TextLabel[textRole="frameTitle"] { font-size: @frameTitleSizepx; font-weight: 700; }
TextLabel[textRole="railSmall"] { font-size: 11px; }
#pageDivider { background: @dividerGrey; }
QScrollArea[pageBody="true"] { background: transparent; border: none; }
QScrollArea[pageBody="true"] > #qt_scrollarea_viewport { background: transparent; }
QScrollArea[pageBody="true"] > #qt_scrollarea_viewport > QWidget { background: transparent; }

QToolButton#railDestination {
    border: none; border-radius: 6px; background: transparent; color: @railText;
    font-size: 12px; padding: 6px 0px;
}
QToolButton#railDestination:hover { background: @railMarkedHover; }
QToolButton#railDestination[marked="true"] { background: @railMarked; color: @railTextMarked; }
QToolButton[buttonRole="railIcon"] { border: none; background: transparent; padding: 0px; border-radius: 4px; }
QToolButton[buttonRole="railIcon"]:hover { background: @railMarked; }
#versionTag { border-radius: 4px; }
#versionTag:hover { background: @railMarked; }

QToolButton#subEntry {
    border: none; border-radius: 8px; background: transparent; color: @subEntryText;
    font-size: 14px; padding: 8px 10px; text-align: left;
}
QToolButton#subEntry:hover { background: @subEntryHover; }
QToolButton#subEntry[selected="true"] { background: @subEntrySelected; color: @indigo; font-weight: 600; }

#titleButtons { background: @surface; border-bottom-left-radius: 8px; }
QToolButton[buttonRole="titleBar"] { border: none; background: transparent; padding: 0px; border-radius: 3px; }
QToolButton[buttonRole="titleBar"]:hover { background: @pressInk; }

QPushButton#backButton {
    min-width: 0px; min-height: 0px; padding: 0px; border: none; border-radius: 30px;
    background: transparent;
}
QPushButton#backButton:hover { background: @pressInk; }
QPushButton#backButton[round="true"] { border-radius: 23px; background: @roundBackButton; }
QPushButton#backButton[round="true"]:hover { background: @roundBackHover; }

QPushButton[buttonRole="link"] {
    min-width: 0px; min-height: 0px; padding: 2px 4px; border: none; background: transparent;
    color: @indigoAccent; font-size: 14px;
}
QPushButton[buttonRole="link"]:hover { background: @pressInk; }
QPushButton[buttonRole="link"][waiting="true"] { color: @grey; }
QPushButton#loginButton { min-height: 44px; border-radius: 6px; font-size: 16px; }
#usageAgreementText { border: none; background: transparent; font-size: 14px; }
)");
    // The template writes "px" straight after this name, so the value must be a bare number: 20
    // would give "20px".
    sheet.replace(QStringLiteral("@frameTitleSize"), QString::number(frameTitleSize));
    sheet.replace(QStringLiteral("@railBackground"), rgba(railBackground));
    // Must come before @railMarked, which is the start of this name. The other way round,
    // "@railMarkedHover" would become "rgba(...)Hover" and the hover colour would be lost. The
    // colour itself is white at 18 of 255, about 7%, which lightens what lies beneath.
    sheet.replace(QStringLiteral("@railMarkedHover"), rgba(QColor(0xFF, 0xFF, 0xFF, 18)));
    sheet.replace(QStringLiteral("@railMarked"), rgba(railMarked));
    // Goes before @railText for the same reason: the shorter name would match inside this one and
    // leave "Marked" behind.
    sheet.replace(QStringLiteral("@railTextMarked"), rgba(railTextMarked));
    sheet.replace(QStringLiteral("@railText"), rgba(railText));
    sheet.replace(QStringLiteral("@subPanelBackground"), rgba(subPanelBackground));
    sheet.replace(QStringLiteral("@subEntryText"), rgba(subEntryText));
    // Black at 12 of 255, just under 5%, darkens the panel slightly instead of covering it.
    sheet.replace(QStringLiteral("@subEntryHover"), rgba(QColor(0, 0, 0, 12)));
    sheet.replace(QStringLiteral("@subEntrySelected"), rgba(subEntrySelected));
    sheet.replace(QStringLiteral("@dividerGrey"), rgba(dividerGrey));
    sheet.replace(QStringLiteral("@roundBackButton"), rgba(roundBackButton));
    sheet.replace(QStringLiteral("@roundBackHover"), rgba(QColor(0x42, 0x42, 0x42)));
    // The longer name again goes first; replacing @indigo earlier would break the link colour,
    // leaving "Accent" after the closing bracket.
    sheet.replace(QStringLiteral("@indigoAccent"), rgba(indigoAccent));
    sheet.replace(QStringLiteral("@indigo"), rgba(indigo));
    sheet.replace(QStringLiteral("@grey"), rgba(grey));
    sheet.replace(QStringLiteral("@pressInk"), rgba(pressInk));
    sheet.replace(QStringLiteral("@surface"), rgba(surface));
    return sheet;
}
// ---- end of Page frame ----

} // namespace Style

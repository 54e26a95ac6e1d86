/*
 * Builds the style sheet text of the shared controls by filling colours into a fixed template. The
 * template carries names such as @surface where a colour belongs, and controlsStyleSheet swaps
 * each for text made by rgba. Nothing is applied or kept here: each call returns a new string for
 * the caller to use.
 */
#include "common/style.h"

#include <QApplication>

namespace Style {
namespace {
// Writes the four channels as whole numbers from 0 to 255, alpha included, so QColor(0x53, 0x6D,
// 0xFE, 40) becomes "rgba(83, 109, 254, 40)", about 16% opaque.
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
    // Rules find widgets by class name and by properties such as textRole, so renaming a class or
    // changing a role value silently drops its styling. The coloured buttons are at least 88 + 2 *
    // 16 = 120px wide, since padding adds to min-width. A checked and disabled box turns grey but
    // keeps the check image, which the last indicator rule leaves alone.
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
    // Each call replaces every occurrence of its name. No name here is the beginning of another,
    // so the order is free; a new name that starts with "@grey" would have to be replaced before
    // this line.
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

} // namespace Style

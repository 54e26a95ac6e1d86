/*
 * Builds the small widgets shared by screens and dialogs: texts, tappable rows, icon and text
 * buttons, scroll areas and tool tips. The text helpers go through makeText and differ in role,
 * wrapping and margins; dialogCloseButton is a smallIconButton with its own default action. The
 * widgets are created without a parent, so the caller must put them in a layout or under a parent,
 * which then owns them.
 */
#include "common/style/ui_helpers.h"

#include "common/navigation/navigation.h"
#include "common/dialogs/dialog_layer.h"
#include "common/pictures/icons.h"
#include "common/style/tap_area.h"
#include "common/style/text_label.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTextDocument>
#include <QToolButton>

namespace UiHelpers {
namespace {
TextLabel *makeText(const QString &text, const QString &role, int maxLines, const QColor &color, Action onTap)
{
    auto *label = new TextLabel(text);
    label->setTextRole(role);
    label->setMaxLines(maxLines);
    label->setColor(color);
    // An empty action leaves the label plain, so that it shows no hand cursor and lets clicks
    // through to its parent.
    if (onTap)
        label->setTapAction(std::move(onTap));
    return label;
}
} // namespace

TextLabel *boldText(const QString &text, Action onTap, int maxLines, const QColor &color)
{
    return makeText(text, QStringLiteral("bold"), maxLines, color, std::move(onTap));
}

TextLabel *plainText(const QString &text, Action onTap, int maxLines, const QColor &color)
{
    return makeText(text, QStringLiteral("plain"), maxLines, color, std::move(onTap));
}

TextLabel *smallWrapText(const QString &text, Action onTap, int maxLines, const QColor &color)
{
    // Read before the action is moved, because a moved-from std::function may or may not be empty.
    const bool tappable = bool(onTap);
    TextLabel *label = makeText(text, QStringLiteral("small"), maxLines, color, std::move(onTap));
    label->setWrap(TextLabel::Wrap::Anywhere);
    if (tappable)
        label->setContentsMargins(5, 2, 5, 2);
    return label;
}

TapArea *labelledTapRow(QWidget *leading, Action onTap, QWidget *trailing, const QMargins &padding,
                        const QString &tooltip, int gapWidth)
{
    auto *row = new TapArea(std::move(onTap));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(padding);
    layout->setSpacing(0);
    if (leading)
        layout->addWidget(leading, 0, Qt::AlignVCenter);
    // The gap does not depend on the two views: with a null leading view it still indents the
    // trailing one.
    if (gapWidth > 0)
        layout->addSpacing(gapWidth);
    if (trailing)
        layout->addWidget(trailing, 0, Qt::AlignVCenter);
    // Keeps the row no larger than its content, so the tappable area does not stretch over empty
    // space beside it.
    row->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    if (!tooltip.isEmpty())
        row->setToolTip(tooltip);
    return row;
}

QLabel *iconPicture(const QIcon &icon, int size)
{
    auto *label = new QLabel;
    label->setPixmap(icon.pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

QToolButton *smallIconButton(const QIcon &icon, Action onPress, const QString &tooltip, int size,
                             int iconSize)
{
    auto *button = new QToolButton;
    button->setProperty("buttonRole", QStringLiteral("icon"));
    button->setAutoRaise(true);
    // With both sizes 0 the icon is 24 and the button 25; with size 40 and iconSize 0 the icon
    // stays 24 in a button of 40.
    const int ownSize = iconSize > 0 ? iconSize : 24;
    const int across = size > 0 ? size : ownSize + 1;
    button->setIcon(icon);
    button->setIconSize(QSize(ownSize, ownSize));
    button->setFixedSize(across, across);
    button->setCursor(Qt::PointingHandCursor);
    if (!tooltip.isEmpty())
        button->setToolTip(tooltip);
    // Connected only when set, as calling an empty std::function throws.
    if (onPress)
        QObject::connect(button, &QToolButton::clicked, button, [onPress] { onPress(); });
    return button;
}

QToolButton *dialogCloseButton(Action onPress)
{
    // The default looks for the top dialog at the moment of the click, not when the button is
    // made, so dialogs opened or closed in between count.
    Action action = onPress ? std::move(onPress) : Action([] {
        if (DialogLayer *dialog = topDialog())
            dialog->finish();
        else
            closeRoute();
    });
    const int iconSize = Style::dialogCloseSize - 1;
    QToolButton *button = smallIconButton(commonIcon(QStringLiteral("close")), std::move(action),
                                          QCoreApplication::translate("QPlatformTheme", "Close"),
                                          Style::dialogCloseSize, iconSize);
    button->setObjectName(QStringLiteral("dialogCloseButton"));
    return button;
}

QPushButton *paddedTextButton(const QString &label, Action onPress)
{
    auto *button = new QPushButton(label);
    button->setProperty("buttonRole", QStringLiteral("padded"));
    button->setCursor(Qt::PointingHandCursor);
    if (onPress)
        QObject::connect(button, &QPushButton::clicked, button, [onPress] { onPress(); });
    return button;
}

TextLabel *sectionTitle(const QString &text)
{
    TextLabel *label = makeText(text, QStringLiteral("section"), 1, Style::text87, {});
    label->setContentsMargins(0, 25, 0, 5);
    return label;
}

QScrollArea *verticalScroll(QWidget *content)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    return scroll;
}

QScrollArea *enclosingScrollArea(const QWidget *widget)
{
    // Starts at the parent, so a scroll area passed in is not its own answer. The widget must not
    // be null.
    for (QWidget *ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(ancestor))
            return area;
    }
    return nullptr;
}

// The text is cut before it is escaped, so the limit counts its own characters and cannot split
// the several that stand for one escaped character.
QString plainToolTip(const QString &text)
{
    if (text.isEmpty())
        return {};
    // A tool tip decides by itself whether its text is markup; as a paragraph with every
    // special character escaped it is drawn exactly as written.
    return Qt::convertFromPlainText(TextLabel::shownPart(text), Qt::WhiteSpaceNormal);
}

} // namespace UiHelpers

/*
 * Lays out an alert as one vertical stack: an optional title row, a body and a row of buttons. The
 * constructor builds the whole frame; setContent() and addButton() then append to the body and the
 * button row, so views and buttons appear in the order of the calls. Only the corner button of the
 * closable style is connected here; buttons from addButton() do nothing until the caller connects
 * them.
 */
#include "common/dialogs/alert_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AlertDialog::AlertDialog(Style style, const QString &title, const QString &description, QWidget *parent)
    : DialogLayer(parent), m_style(style)
{
    setObjectName(QStringLiteral("alertDialog"));
    setProperty("closable", style == Style::Closable);
    setSlidesInFromTop(true);
    setMaskColor(QColor(0, 0, 0, 222));
    setWindowMargins(style == Style::Plain ? QMargins(40, 24, 40, 24) : QMargins());
    setMinimumWidth(400);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Title row: the title on the left, the close button in the corner for the closable style.
    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(24, 20, style == Style::Closable ? 8 : 24, 0);
    titleRow->setSpacing(8);
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("alertTitle"));
    // Plain text keeps Qt from reading a title that contains tags as rich text.
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setWordWrap(true);
    titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // In a closable alert with no title the hidden label takes no room, and the alignment of the
    // cross keeps it at the right.
    titleLabel->setVisible(!title.isEmpty());
    titleRow->addWidget(titleLabel, 1);
    if (style == Style::Closable) {
        auto *close = new QPushButton(QStringLiteral("×"), this);
        close->setObjectName(QStringLiteral("alertCloseButton"));
        close->setFlat(true);
        close->setCursor(Qt::PointingHandCursor);
        close->setFocusPolicy(Qt::NoFocus);
        close->setToolTip(QStringLiteral("关闭"));
        connect(close, &QPushButton::clicked, this, [this] { finish(); });
        titleRow->addWidget(close, 0, Qt::AlignTop | Qt::AlignRight);
    }
    // A layout that was never added to outer has no owner, so the unused row has to be deleted by
    // hand.
    if (!title.isEmpty() || style == Style::Closable)
        outer->addLayout(titleRow);
    else
        delete titleRow; // the (hidden) title label stays a child of the alert

    m_body = new QVBoxLayout;
    // Without a title row the body is the topmost part and takes over its top margin of 20; below
    // a row 12 is enough.
    m_body->setContentsMargins(24, title.isEmpty() && style != Style::Closable ? 20 : 12, 24, 8);
    m_body->setSpacing(12);
    if (!description.isEmpty()) {
        auto *descriptionLabel = new QLabel(description, this);
        descriptionLabel->setObjectName(QStringLiteral("alertDescription"));
        descriptionLabel->setTextFormat(Qt::PlainText);
        descriptionLabel->setWordWrap(true);
        descriptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_body->addWidget(descriptionLabel);
    }
    outer->addLayout(m_body, 1);

    m_buttonRow = new QWidget(this);
    m_buttonRow->setObjectName(QStringLiteral("alertButtons"));
    auto *buttons = new QHBoxLayout(m_buttonRow);
    buttons->setContentsMargins(10, 10, 10, 10);
    buttons->setSpacing(8);
    // The stretch comes first, so every button added later is pushed to the right end.
    buttons->addStretch(1);
    outer->addWidget(m_buttonRow);
}

void AlertDialog::setContent(QWidget *content)
{
    content->setParent(this);
    m_body->addWidget(content);
}

QPushButton *AlertDialog::addButton(const QString &text, bool primary)
{
    auto *button = new QPushButton(text, m_buttonRow);
    button->setDefault(primary);
    button->setProperty("primary", primary);
    m_buttonRow->layout()->addWidget(button);
    return button;
}

/*
 * Hides a multi-line text behind a row of dots by stacking three widgets in one grid cell: the
 * input, a cover label and the show/hide button. The real text stays in the input throughout, so
 * masking changes only what is visible. Edits, setText() and setMasked() all lead to
 * updateCover(), which derives the cover's visibility from isCovered(). Clicks on the cover are
 * caught by eventFilter(), which passes focus and the tap on to the field beneath.
 */
#include "servers/ui/secret_text_box.h"

#include "common/pictures/icons.h"
#include "common/forms/text_input.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QToolButton>

SecretTextBox::SecretTextBox(SecretTextBoxOptions options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options))
{
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // onChange reaches the cover and the button, so it must not fire before both exist. The right
    // padding of 40 keeps text clear of the 26 pixel button lying over the field.
    m_input = new TextInput({
        .hint = m_options.hint,
        .readOnly = m_options.readOnly,
        .initialText = m_options.initialText,
        .maxLines = m_options.maxLines,
        .valueCheck = m_options.valueCheck,
        .onTap = m_options.onTap,
        .onChange = [this](const QString &) { updateCover(); },
        .keepText = false,
        .padding = QMargins(15, 15, 40, 15),
    });
    m_input->setObjectName(QStringLiteral("secretInput"));
    layout->addWidget(m_input, 0, 0);

    // The number of dots is fixed at 24, so the cover says nothing about the length of the text.
    m_cover = new QLabel(QString(24, QChar(0x2022)), this);
    m_cover->setObjectName(QStringLiteral("secretCover"));
    m_cover->setTextFormat(Qt::PlainText);
    m_cover->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_cover->setCursor(Qt::PointingHandCursor);
    m_cover->installEventFilter(this);
    layout->addWidget(m_cover, 0, 0);

    m_reveal = new QToolButton(this);
    m_reveal->setObjectName(QStringLiteral("revealButton"));
    m_reveal->setProperty("buttonRole", QStringLiteral("icon"));
    m_reveal->setAutoRaise(true);
    m_reveal->setIconSize(QSize(18, 18));
    m_reveal->setFixedSize(26, 26);
    m_reveal->setCursor(Qt::PointingHandCursor);
    // Clicking the button leaves the keyboard focus where it was, so typing can go on after
    // showing or hiding.
    m_reveal->setFocusPolicy(Qt::NoFocus);
    connect(m_reveal, &QToolButton::clicked, this, [this] { setMasked(!m_masked); });
    layout->addWidget(m_reveal, 0, 0, Qt::AlignTop | Qt::AlignRight);
    // m_masked is already true here; the call is needed to set the icon, the tooltip and the cover
    // for the first time.
    setMasked(true);
}

QString SecretTextBox::text() const
{
    return m_input->text();
}

void SecretTextBox::setText(const QString &text)
{
    m_input->setInitialText(text);
    updateCover();
}

void SecretTextBox::setMasked(bool masked)
{
    m_masked = masked;
    m_reveal->setIcon(commonIcon(masked ? QStringLiteral("eye") : QStringLiteral("eye_off")));
    m_reveal->setToolTip(masked ? QStringLiteral("显示") : QStringLiteral("隐藏"));
    updateCover();
}

bool SecretTextBox::isCovered() const
{
    // Masked with "abc" is covered; masked with an empty text is not, which leaves the hint
    // visible.
    return m_masked && !text().isEmpty();
}

void SecretTextBox::updateCover()
{
    m_cover->setVisible(isCovered());
    m_reveal->raise();
}

bool SecretTextBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_cover && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A release can arrive from outside the label when the press began on it, so dragging away
        // before letting go cancels the tap.
        if (mouse->button() == Qt::LeftButton && m_cover->rect().contains(mouse->position().toPoint())) {
            // The covered field keeps taking keys: a pasted key replaces the text unseen.
            m_input->editor()->setFocus(Qt::MouseFocusReason);
            if (m_options.onTap) {
                // Calling a local copy keeps the callback alive even if it destroys this box.
                // Nothing after the call touches a member.
                const auto onTap = m_options.onTap;
                onTap();
            }
            return true;
        }
    }
    if (watched == m_cover && event->type() == QEvent::MouseButtonPress)
        return true;
    return QWidget::eventFilter(watched, event);
}

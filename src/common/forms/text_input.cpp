/*
 * Puts one interface over two editors: a QLineEdit for a single line, a QPlainTextEdit for several
 * lines or a boxed field. The constructor creates exactly one of m_line and m_plain, and the other
 * methods choose their path by which one exists. A user's edit hides the pointer, goes to onChange
 * and then to recheck, while text set from code skips onChange. Pointer moves and taps on the text
 * are seen through an event filter, those on the padding through the widget's own mouse handlers.
 */
#include "common/forms/text_input.h"

#include "common/pictures/icons.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <algorithm>

TextInput::TextInput(TextInputOptions options, QWidget *parent)
    : FormField(ToastKind::Info, parent), m_options(std::move(options))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(m_options.padding);
    layout->setSpacing(0);

    QFont font = this->font();
    font.setPixelSize(m_options.fontSize);
    const QFontMetrics metrics(font);

    // A boxed field gets the multi-line editor even when maxLines is 1.
    const bool multiLine = m_options.boxed || m_options.maxLines > 1;
    if (!multiLine) {
        m_line = new QLineEdit(this);
        m_line->setObjectName(QStringLiteral("textInputEditor"));
        m_line->setFrame(false);
        m_line->setFont(font);
        m_line->setPlaceholderText(m_options.hint);
        m_line->setReadOnly(m_options.readOnly);
        m_line->setText(m_options.initialText);
        // setText leaves the cursor at the end; moving it to 0 shows the beginning of a text too
        // long for the field.
        m_line->setCursorPosition(0);
        if (m_options.hiddenText) {
            m_line->setEchoMode(QLineEdit::Password);
            m_reveal = m_line->addAction(commonIcon(QStringLiteral("eye")), QLineEdit::TrailingPosition);
            m_reveal->setObjectName(QStringLiteral("revealTextAction"));
            m_reveal->setToolTip(QStringLiteral("显示"));
            connect(m_reveal, &QAction::triggered, this, [this] { setTextMasked(!isTextMasked()); });
        }
        connect(m_line, &QLineEdit::textEdited, this, &TextInput::onUserEdit);
        layout->addWidget(m_line);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The taller of the font and the editor's own hint counts, so neither is cut off. With
        // heights of 17 and 21 and a padding of 7 above and below, the field is 21 + 14 = 35 high.
        setFixedHeight(std::max(metrics.height(), m_line->sizeHint().height()) + m_options.padding.top() +
                       m_options.padding.bottom());
    } else {
        m_plain = new QPlainTextEdit(this);
        m_plain->setObjectName(QStringLiteral("textInputEditor"));
        m_plain->setFrameShape(QFrame::NoFrame);
        m_plain->setFont(font);
        // With no margin of its own, the text starts right at the padding, and the height worked
        // out below from the line count needs no extra for it.
        m_plain->document()->setDocumentMargin(0);
        m_plain->setPlaceholderText(m_options.hint);
        m_plain->setReadOnly(m_options.readOnly);
        m_plain->setPlainText(m_options.initialText);
        // Tab moves on to the next field instead of entering a tab character.
        m_plain->setTabChangesFocus(true);
        if (m_options.boxed) {
            m_plain->setLineWrapMode(QPlainTextEdit::NoWrap);
            m_plain->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            m_plain->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            setFixedHeight(m_options.boxHeight);
        } else {
            m_plain->setLineWrapMode(QPlainTextEdit::WidgetWidth);
            m_plain->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            const int lines = std::max(1, m_options.maxLines);
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            // For example, 3 lines with a line spacing of 18 and a padding of 10 above and below
            // give 54 + 4 + 20 = 78.
            setFixedHeight(lines * metrics.lineSpacing() + 4 + m_options.padding.top() +
                           m_options.padding.bottom());
        }
        // textChanged also fires for setPlainText, unlike QLineEdit's textEdited, so m_settingText
        // marks the changes made by code. The connection comes after the initial text is set,
        // which therefore is not reported as an edit.
        connect(m_plain, &QPlainTextEdit::textChanged, this, [this] {
            if (!m_settingText)
                onUserEdit(m_plain->toPlainText());
        });
        layout->addWidget(m_plain);
    }
    setFocusProxy(editor());
    // Focus is watched on the editor itself, while the mouse is watched on pointerWidget; for a
    // single line both are m_line.
    watchFocus(editor());
    pointerWidget()->setMouseTracking(true);
    pointerWidget()->installEventFilter(this);
    pointerWidget()->setCursor(Qt::IBeamCursor);
}

QWidget *TextInput::editor() const
{
    return m_line ? static_cast<QWidget *>(m_line) : static_cast<QWidget *>(m_plain);
}

// A QPlainTextEdit gets its mouse events through its viewport, so tracking, the filter and the
// cursor shape have to be set there.
QWidget *TextInput::pointerWidget() const
{
    return m_line ? static_cast<QWidget *>(m_line) : m_plain->viewport();
}

QString TextInput::text() const
{
    return m_line ? m_line->text() : m_plain->toPlainText();
}

void TextInput::setText(const QString &text)
{
    setEditorText(text);
    recheck();
}

void TextInput::setEditorText(const QString &text)
{
    // The flag must stay set through both calls below, as setPlainText emits textChanged before it
    // returns.
    m_settingText = true;
    if (m_line) {
        m_line->setText(text);
        m_line->setCursorPosition(text.size());
    } else {
        m_plain->setPlainText(text);
        m_plain->moveCursor(QTextCursor::End);
    }
    m_settingText = false;
}

void TextInput::setInitialText(const QString &text)
{
    m_options.initialText = text;
    // Equal text is not set again, which leaves the cursor where the user put it. With keepText
    // only the stored initial text changes.
    if (!m_options.keepText && this->text() != text)
        setEditorText(text);
    recheck();
}

void TextInput::setHint(const QString &hint)
{
    m_options.hint = hint;
    if (m_line)
        m_line->setPlaceholderText(hint);
    else
        m_plain->setPlaceholderText(hint);
}

void TextInput::setReadOnly(bool readOnly)
{
    m_options.readOnly = readOnly;
    if (m_line)
        m_line->setReadOnly(readOnly);
    else
        m_plain->setReadOnly(readOnly);
}

bool TextInput::isTextMasked() const
{
    return m_line && m_line->echoMode() == QLineEdit::Password;
}

void TextInput::setTextMasked(bool masked)
{
    // Masking works only in a one-line field created with hiddenText; for others the call does
    // nothing.
    if (!m_line || !m_options.hiddenText)
        return;
    m_line->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    if (m_reveal) {
        m_reveal->setIcon(commonIcon(masked ? QStringLiteral("eye") : QStringLiteral("eye_off")));
        // The tooltip names what the next click will do, not the present state.
        m_reveal->setToolTip(masked ? QStringLiteral("显示") : QStringLiteral("隐藏"));
    }
}

std::optional<QString> TextInput::valueMessage()
{
    if (!m_options.valueCheck)
        return std::nullopt;
    return m_options.valueCheck(text());
}

void TextInput::onUserEdit(const QString &text)
{
    setPointerHidden(true);
    // onChange runs before recheck, so a check that looks at the owner's data finds it already
    // updated by this edit.
    if (m_options.onChange)
        m_options.onChange(text);
    recheck();
}

void TextInput::setPointerHidden(bool hidden)
{
    // Mouse moves come in quick succession, so the cursor is set only when the state really
    // changes.
    if (m_pointerHidden == hidden)
        return;
    m_pointerHidden = hidden;
    pointerWidget()->setCursor(hidden ? Qt::BlankCursor : Qt::IBeamCursor);
}

bool TextInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == pointerWidget()) {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
            setPointerHidden(false);
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && m_options.onTap) {
                // Calling a copy keeps the function alive while it runs, even if the call changes
                // m_options.
                const auto onTap = m_options.onTap;
                onTap();
            }
            break;
        default:
            break;
        }
    }
    // Nothing is consumed above, so the editor still places its cursor and selects text, and the
    // base class sees the focus changes.
    return FormField::eventFilter(watched, event);
}

void TextInput::mousePressEvent(QMouseEvent *event)
{
    // A press on the padding around the text counts as a press on the field.
    if (event->button() == Qt::LeftButton) {
        // The focus goes to the editor directly, with the mouse as its reason.
        editor()->setFocus(Qt::MouseFocusReason);
        setPointerHidden(false);
        event->accept();
        return;
    }
    FormField::mousePressEvent(event);
}

void TextInput::mouseReleaseEvent(QMouseEvent *event)
{
    // Handles a tap on the padding, as eventFilter does for one on the text. A press that is
    // dragged out of the field and released there is no tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        m_options.onTap) {
        const auto onTap = m_options.onTap;
        onTap();
        event->accept();
        return;
    }
    FormField::mouseReleaseEvent(event);
}

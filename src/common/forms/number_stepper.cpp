/*
 * Edits a whole number as text, with two arrows that step it. No number is stored apart from the
 * text: the line is parsed again at each edit, step and check. Typing goes through onUserEdit,
 * which either puts the initial text back with a toast or passes the number to the owner; the
 * arrows go through applyStep. Accepted edits and steps end in recheck, for which valueMessage
 * supplies the verdict.
 */
#include "common/forms/number_stepper.h"

#include "common/pictures/icons.h"
#include "common/overlay/overlay.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kNotANumber = QStringLiteral("请勿输入非数字的其它字符");
}

NumberStepper::NumberStepper(NumberStepperOptions options, QWidget *parent)
    : FormField(ToastKind::Error, parent), m_options(std::move(options))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);

    m_box = new QWidget(this);
    auto *boxLayout = new QHBoxLayout(m_box);
    boxLayout->setContentsMargins(15, 15, 15, 15);
    m_line = new QLineEdit(m_box);
    m_line->setObjectName(QStringLiteral("numberEditor"));
    m_line->setFrame(false);
    QFont font = m_line->font();
    font.setPixelSize(14);
    m_line->setFont(font);
    m_line->setPlaceholderText(m_options.hint);
    m_line->setText(m_options.initialText);
    // Without tracking, moves with no button held would send no MouseMove, and a pointer hidden by
    // typing would stay hidden until a press.
    m_line->setMouseTracking(true);
    m_line->installEventFilter(this);
    boxLayout->addWidget(m_line);
    layout->addWidget(m_box, 1);

    auto *arrows = new QVBoxLayout;
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    m_up = new QToolButton(this);
    m_up->setObjectName(QStringLiteral("stepUpButton"));
    m_up->setIcon(commonIcon(QStringLiteral("arrow_up")));
    m_up->setIconSize(QSize(18, 18));
    m_up->setFixedSize(22, 20);
    // Pressing an arrow must not take the focus from the line, since losing it would end the
    // continuous check.
    m_up->setFocusPolicy(Qt::NoFocus);
    m_down = new QToolButton(this);
    m_down->setObjectName(QStringLiteral("stepDownButton"));
    m_down->setIcon(commonIcon(QStringLiteral("arrow_down")));
    m_down->setIconSize(QSize(18, 18));
    m_down->setFixedSize(22, 20);
    m_down->setFocusPolicy(Qt::NoFocus);
    arrows->addWidget(m_up);
    arrows->addWidget(m_down);
    layout->addLayout(arrows);

    connect(m_up, &QToolButton::clicked, this, &NumberStepper::stepUp);
    connect(m_down, &QToolButton::clicked, this, &NumberStepper::stepDown);
    // textEdited comes from the user's edits only, so setting the text from code does not lead
    // back into onUserEdit.
    connect(m_line, &QLineEdit::textEdited, this, &NumberStepper::onUserEdit);

    setFocusProxy(m_line);
    watchFocus(m_line);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The 30 is the box's top and bottom margins, 15 each.
    setFixedHeight(m_line->sizeHint().height() + 30);
}

std::optional<qint64> NumberStepper::wholeNumber(const QString &text)
{
    // Blanks around the number and one leading sign are allowed: " +7 " gives 7, while "1.5", "1
    // 2" and an empty text give nothing.
    static const QRegularExpression pattern(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    // The pattern sets no limit on length, so a number too large for qint64 gets this far and is
    // turned down through ok.
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QString NumberStepper::text() const
{
    return m_line->text();
}

void NumberStepper::setText(const QString &text)
{
    setEditorText(text);
    recheck();
}

void NumberStepper::setEditorText(const QString &text)
{
    m_line->setText(text);
    m_line->setCursorPosition(text.size());
}

void NumberStepper::setInitialText(const QString &text)
{
    // Stored even when the shown text is kept, because onUserEdit falls back on it after refused
    // input.
    m_options.initialText = text;
    if (!m_options.keepText && m_line->text() != text)
        setEditorText(text);
    recheck();
}

void NumberStepper::onUserEdit(const QString &text)
{
    std::optional<qint64> value;
    if (text.trimmed().isEmpty()) {
        // The line stays empty while the owner is told the minimum.
        value = m_options.minimum;
    } else if (text.trimmed() == u'-' || text.trimmed() == u'+') {
        // The sign of a number still being typed.
        return;
    } else {
        value = wholeNumber(text);
    }
    if (!value) {
        setEditorText(m_options.initialText);
        showInfoToast(kNotANumber);
        return;
    }
    // With a minimum of 1, a typed 0 is refused; with a minimum of 0, a typed -3 is accepted.
    if (m_options.minimum != 0 && *value < m_options.minimum) {
        setEditorText(m_options.initialText);
        showInfoToast(QStringLiteral("不能小于") + QString::number(m_options.minimum));
        return;
    }
    // Hides the pointer while typing; eventFilter brings it back at the next move or press.
    m_line->setCursor(Qt::BlankCursor);
    if (m_options.onChange)
        m_options.onChange(*value);
    recheck();
}

void NumberStepper::stepUp()
{
    // An empty field counts as 0 here, so the first step up gives 1.
    const qint64 value = wholeNumber(m_line->text()).value_or(0);
    applyStep(value + 1);
}

void NumberStepper::stepDown()
{
    // The fallback makes a step down from an empty field land on the minimum: with a minimum of 1
    // it starts at 2 and ends at 1.
    const qint64 value = wholeNumber(m_line->text()).value_or(m_options.minimum + 1);
    if (value <= m_options.minimum)
        return;
    applyStep(value - 1);
}

// The text is set first because recheck reads the number back from the line. valueCheck runs
// before onChange, so a value the owner stores there is already current when onChange is called.
void NumberStepper::applyStep(qint64 value)
{
    setEditorText(QString::number(value));
    // The owner stores the value in its check; the answer does not matter here.
    if (m_options.valueCheck)
        m_options.valueCheck(value);
    if (m_options.onChange)
        m_options.onChange(value);
    recheck();
}

std::optional<QString> NumberStepper::valueMessage()
{
    const QString text = m_line->text();
    std::optional<qint64> value =
        text.trimmed().isEmpty() ? std::optional<qint64>(m_options.minimum) : wholeNumber(text);
    // A lone sign, which onUserEdit leaves in the line, is reported here.
    if (!value)
        return kNotANumber;
    if (!m_options.valueCheck)
        return std::nullopt;
    return m_options.valueCheck(*value);
}

QRect NumberStepper::frameRect() const
{
    // The border goes around the text box only and leaves the arrows outside.
    return m_box->geometry();
}

bool NumberStepper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_line &&
        (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress))
        m_line->setCursor(Qt::IBeamCursor);
    // The event is passed on because the base class follows the line's focus through this same
    // filter.
    return FormField::eventFilter(watched, event);
}

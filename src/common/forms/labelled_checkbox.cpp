/*
 * Shows a check box with an optional label and brings clicks on either to applyClick. That shows
 * the value, tells the owner and, if an async callback is set, waits for its answer. The owner's
 * updates come in through setValue, which runs no callback.
 */
#include "common/forms/labelled_checkbox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>

// m_ownerValue reads m_options because options has been moved from by then; this needs m_options
// to be declared before it.
LabelledCheckbox::LabelledCheckbox(LabelledCheckboxOptions options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_ownerValue(m_options.value)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    m_box = new QCheckBox(this);
    m_box->setObjectName(QStringLiteral("checkBox"));
    m_box->setChecked(m_options.value);
    // The size is the owner's; the look comes from the style sheet.
    m_box->setStyleSheet(
        QStringLiteral("QCheckBox::indicator { width: %1px; height: %1px; }").arg(m_options.boxSize));
    m_box->setCursor(Qt::PointingHandCursor);
    layout->addWidget(m_box, 0, Qt::AlignVCenter);
    // clicked, unlike toggled, is not emitted by setChecked, so showValue cannot start another
    // applyClick.
    connect(m_box, &QCheckBox::clicked, this, &LabelledCheckbox::onBoxClicked);
    if (m_options.label) {
        m_label = m_options.label;
        m_label->setParent(this);
        m_label->installEventFilter(this);
        m_label->setCursor(Qt::PointingHandCursor);
        layout->addWidget(m_label, 0, Qt::AlignVCenter);
    }
    layout->addStretch(1);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setDisabled(m_options.disabled);
}

bool LabelledCheckbox::value() const
{
    return m_box->isChecked();
}

void LabelledCheckbox::setValue(bool ownerValue)
{
    // Example: the owner passes false, the user ticks the box, the owner passes false again. The
    // tick stays unless followsEveryUpdate is set.
    if (m_options.followsEveryUpdate || ownerValue != m_ownerValue)
        showValue(ownerValue);
    m_ownerValue = ownerValue;
}

void LabelledCheckbox::setDisabled(bool disabled)
{
    m_options.disabled = disabled;
    m_box->setEnabled(!disabled);
    if (m_label)
        m_label->setCursor(disabled ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void LabelledCheckbox::showValue(bool value)
{
    m_box->setChecked(value);
}

void LabelledCheckbox::onBoxClicked(bool checked)
{
    applyClick(checked);
}

bool LabelledCheckbox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_label && event->type() == QEvent::MouseButtonRelease && !m_options.disabled) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A release outside the label cancels the click.
        if (mouse->button() == Qt::LeftButton && m_label->rect().contains(mouse->position().toPoint())) {
            applyClick(!value());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<> LabelledCheckbox::applyClick(bool value)
{
    // The widget may be destroyed in onChange or during the wait, so the guard is tested after
    // both.
    QPointer self(this);
    showValue(value);
    if (m_options.onChange)
        m_options.onChange(value);
    if (!self || !m_options.onChangeAsync)
        co_return;
    // The copy lives in the coroutine's frame, so the callback and its captures outlast the wait
    // even if m_options is gone.
    const auto onChangeAsync = m_options.onChangeAsync;
    const bool keep = co_await onChangeAsync(value);
    if (!self)
        co_return;
    if (!keep)
        showValue(!value);
}

/*
 * Builds an alert as one column: title, optional description, then the button row. The constructor
 * makes this frame, and callers fill it afterwards through setContent and addButton.
 */
#include "common/alert_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AlertDialog::AlertDialog(Style style, const QString &title, const QString &description, QWidget *parent)
    : DialogLayer(parent), m_style(style)
{
    m_body = new QVBoxLayout(this);
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("alertTitle"));
    titleLabel->setTextFormat(Qt::PlainText);
    m_body->addWidget(titleLabel);
    if (!description.isEmpty()) {
        auto *descriptionLabel = new QLabel(description, this);
        descriptionLabel->setObjectName(QStringLiteral("alertDescription"));
        descriptionLabel->setTextFormat(Qt::PlainText);
        descriptionLabel->setWordWrap(true);
        m_body->addWidget(descriptionLabel);
    }
    m_buttonRow = new QWidget(this);
    // Given the row as parent, the layout installs itself there, which is how addButton reaches it
    // through layout().
    new QHBoxLayout(m_buttonRow);
    m_body->addWidget(m_buttonRow);
    if (style == Style::Closable) {
        auto *close = new QPushButton(QStringLiteral("×"), this);
        close->setObjectName(QStringLiteral("alertCloseButton"));
        connect(close, &QPushButton::clicked, this, [this] { finish(); });
    }
}

void AlertDialog::setContent(QWidget *content)
{
    // Taking the button row's own index pushes the row down: after a title and description it sits
    // at 2, so the content gets 2 and the row moves to 3.
    m_body->insertWidget(m_body->indexOf(m_buttonRow), content);
}

QPushButton *AlertDialog::addButton(const QString &text, bool primary)
{
    auto *button = new QPushButton(text, m_buttonRow);
    button->setDefault(primary);
    m_buttonRow->layout()->addWidget(button);
    return button;
}

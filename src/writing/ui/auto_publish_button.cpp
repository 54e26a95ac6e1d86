/*
 * Keeps a publishing setup behind a button and lets a dialog replace it. A press starts choose(),
 * which waits for the dialog, stores its result, restyles the button through showSetup() and then
 * calls onChange, so the callback sees the new setup already in place.
 */
#include "writing/ui/auto_publish_button.h"

#include "common/dialogs/dialog_launcher.h"

#include <QPointer>
#include <QStyle>

AutoPublishButton::AutoPublishButton(QJsonObject setup, std::function<void(const QJsonObject &)> onChange,
                                     QWidget *parent)
    : QPushButton(QStringLiteral("写完后自动发布到网站"), parent), m_setup(std::move(setup)),
      m_onChange(std::move(onChange))
{
    setObjectName(QStringLiteral("autoPublishButton"));
    setProperty("interfaceChoice", true);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QPushButton::clicked, this, [this] { choose(); });
    showSetup();
}

QCoro::Task<> AutoPublishButton::choose()
{
    QPointer self(this);
    DialogLauncher::PublishTaskOptions options{.values = m_setup};
    QCoro::Task<std::optional<QJsonObject>> opening = DialogLauncher::openPublishTaskDialog(std::move(options));
    const std::optional<QJsonObject> chosen = co_await std::move(opening);
    if (!self)
        co_return;
    m_setup = chosen.value_or(QJsonObject());
    showSetup();
    if (m_onChange)
        m_onChange(m_setup);
}

void AutoPublishButton::showSetup()
{
    // Qt does not restyle a widget when a dynamic property changes; unpolishing and polishing
    // again makes style rules on "selected" take effect.
    setProperty("selected", !m_setup.isEmpty());
    style()->unpolish(this);
    style()->polish(this);
}

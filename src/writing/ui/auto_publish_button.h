#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QPushButton>

#include <functional>

// "写完后自动发布到网站" of the writing dialogs: holds a publishing setup (an empty map: publishing
// off), drawn highlighted while it has one. A press opens the publishing task dialog on it; what
// that returns, or an empty map when it returns nothing, becomes the setup and goes to onChange.
class AutoPublishButton final : public QPushButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AutoPublishButton)

public:
    explicit AutoPublishButton(QJsonObject setup, std::function<void(const QJsonObject &)> onChange = {},
                               QWidget *parent = nullptr);

    const QJsonObject &setup() const { return m_setup; }

private:
    QCoro::Task<> choose();
    void showSetup();

    QJsonObject m_setup;
    std::function<void(const QJsonObject &)> m_onChange;
};

#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

class TextLabel;

// One site of the AI building screen: its title and domain with the "预览" and "重构" links.
// While the site has a progress text, a dark layer with a spinning indicator and the text
// covers the card.
class AiSiteCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AiSiteCard)

public:
    AiSiteCard(std::function<void()> onPreview, std::function<void()> onRebuild, QWidget *parent = nullptr);

    void setSite(const QString &title, const QString &domain, const QString &message);
    QString message() const { return m_message; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    TextLabel *m_title = nullptr;
    TextLabel *m_domain = nullptr;
    QWidget *m_cover = nullptr;
    TextLabel *m_messageText = nullptr;
    QWidget *m_links = nullptr;
    QString m_message;
    QTimer m_spin;
    int m_angle = 0;
};

#pragma once

#include "sites/website_card_state.h"

#include <QFrame>
#include <QHash>
#include <QJsonObject>

class QCheckBox;
class QLabel;
class QMovie;
class QToolButton;
class TapArea;
class TextLabel;
class WebsitePicture;

// One website of the websites screen: the selection box, picture with CMS badge, heading with
// the file-browser icon, group (with its edit icon), server and domains; over them the notice
// layer, the action bar, the task layer and the round buttons, as the record's state asks.
// The card does not act itself: it reports the user's request with the website's id, and the
// screen updates the card in place with setWebsite() and setTicked().
class WebsiteCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebsiteCard)

public:
    enum class Action {
        FileBrowser,
        ChangeGroup,
        FrontPage,
        BackOffice,
        Https,
        ExportPackage,
        Panel,
        Edit,
        StopTask,
        ClearTip,
        PanelCheck,
    };
    Q_ENUM(Action)

    static constexpr int cardHeight = 90;
    // The notice layer leaves the selection box reachable.
    static constexpr int noticeInset = 50;

    explicit WebsiteCard(QWidget *parent = nullptr);

    // Shows the record; only what changed is redrawn.
    void setWebsite(const QJsonObject &website, const QHash<qint64, QString> &groupNames);
    void setTicked(bool ticked);
    bool isTicked() const;

    qint64 websiteId() const { return m_id; }
    const WebsiteCardState &state() const { return m_state; }

signals:
    void actionRequested(qint64 websiteId, WebsiteCard::Action action);
    void tickChanged(qint64 websiteId, bool ticked);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    TapArea *actionLabel(const QString &text, const QString &tooltip, Action action, const QString &objectName);
    QToolButton *roundButton(const QString &icon, const QString &tooltip, Action action, const QString &objectName,
                             const QString &role);
    void placeLayers();
    void request(Action action);

    qint64 m_id = 0;
    WebsiteCardState m_state;
    bool m_hasState = false;

    QCheckBox *m_box = nullptr;
    WebsitePicture *m_picture = nullptr;
    TextLabel *m_heading = nullptr;
    TextLabel *m_group = nullptr;
    TextLabel *m_server = nullptr;
    TextLabel *m_domains = nullptr;

    QWidget *m_actionBar = nullptr;
    TapArea *m_backOffice = nullptr;
    TapArea *m_ssl = nullptr;
    QLabel *m_sslIcon = nullptr;
    TextLabel *m_sslText = nullptr;

    QWidget *m_notice = nullptr;
    QLabel *m_noticeText = nullptr;
    QWidget *m_task = nullptr;
    QWidget *m_spinner = nullptr;
    TextLabel *m_taskText = nullptr;
    QToolButton *m_stop = nullptr;
    QToolButton *m_clear = nullptr;
    QToolButton *m_panelCheck = nullptr;
};

#pragma once

#include "common/style/style.h"

#include <QJsonValue>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QPushButton;
class SideMenu;
class TextLabel;
class TitleBar;

// What a screen hands its page frame.
struct PageFrameOptions
{
    // Header title; the header shows only when a title or actions are given.
    QString title;
    // Controls at the right end of the header (the frame takes them over).
    QList<QWidget *> actions;
    // A bar pinned to the bottom of the content area (the frame takes it over).
    QWidget *bottomBar = nullptr;
    bool hideBackButton = false;
    // What the back button closes the screen with.
    QJsonValue backResult = QJsonValue(QJsonValue::Undefined);
    // Padding around the body; screens with a bottom bar leave 55 at the bottom.
    std::optional<QMargins> bodyPadding;
};

// The frame of every screen: the side menu on the left; to its right the title strip, the
// header with the back button, the title and the screen's actions, the body, and an optional
// bottom bar. A screen builds one around its body and fills its own widget with it.
//
// The header (only with a title or actions): 25 of space under the title strip, a 50-high row
// that moves the window when dragged (a 60-wide space for the back button when it shows, the
// title in bold 18 cut with an ellipsis, the actions at the right), 10 of space and a light
// divider. The back button shows while the navigator can close the screen, unless
// hideBackButton; it is round and dark when the selected section has no sub-panel, plain
// otherwise, and closes the screen with backResult. The bottom bar is as wide as the window
// less the menu (250 with a sub-panel, 70 without). The side menu is rebuilt whenever the
// back-end's configuration, the administrator or the session key change.
class PageFrame final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageFrame)

public:
    static constexpr int headerRowHeight = 50;
    static constexpr int backSpaceWidth = 60;
    // How far below the top a screen without a header keeps its scrolled content, clear of the
    // floating back button (the header row's place).
    static constexpr int backButtonClearance = Style::titleBarHeight + headerRowHeight;

    explicit PageFrame(QWidget *body, PageFrameOptions options = {}, QWidget *parent = nullptr);
    ~PageFrame() override;

    QWidget *body() const { return m_body; }
    const PageFrameOptions &options() const { return m_options; }
    // Rebuilds the header (and the menu) from new fields.
    void setOptions(PageFrameOptions options);
    void setTitle(const QString &title);
    // What the back button closes the screen with from now on.
    void setBackResult(const QJsonValue &result) { m_options.backResult = result; }

    SideMenu *sideMenu() const { return m_menu; }
    TitleBar *titleBar() const { return m_titleBar; }
    // The header, none without a title and actions.
    QWidget *header() const { return m_header; }
    QPushButton *backButton() const { return m_backButton; }
    bool showsBackButton() const { return m_backShown; }
    // The title view of the header (a TextLabel, object name "pageTitle"), none without header.
    TextLabel *titleLabel() const { return m_title; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    // Everything rebuild() does but the menu.
    void applyOptions();
    void rebuildMenu();
    void rebuildHeader();
    void updateBackButton();
    void placeOverlays();
    bool backButtonWanted() const;

    QWidget *m_body;
    PageFrameOptions m_options;
    SideMenu *m_menu = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_bodyHolder = nullptr;
    QWidget *m_header = nullptr;
    TextLabel *m_title = nullptr;
    TitleBar *m_titleBar = nullptr;
    QPushButton *m_backButton = nullptr;
    QPointer<QWidget> m_bottomBar;
    bool m_backShown = false;
};

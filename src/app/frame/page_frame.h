#pragma once

#include <QJsonValue>
#include <QList>
#include <QMargins>
#include <QString>
#include <QWidget>

#include <optional>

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
class PageFrame final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageFrame)

public:
    explicit PageFrame(QWidget *body, PageFrameOptions options = {}, QWidget *parent = nullptr);
    ~PageFrame() override;

    QWidget *body() const { return m_body; }
    const PageFrameOptions &options() const { return m_options; }
    // Rebuilds the header (and the menu) from new fields.
    void setOptions(PageFrameOptions options);
    void setTitle(const QString &title);

private:
    void rebuild();

    QWidget *m_body;
    PageFrameOptions m_options;
    QWidget *m_header = nullptr;
    QWidget *m_bottomBar = nullptr;
};

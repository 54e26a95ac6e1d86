#pragma once

#include <QWidget>

class TextLabel;

// What a list shows when it is empty: a grey placeholder icon above a grey title and an
// optional second line.
class EmptyStateView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EmptyStateView)

public:
    explicit EmptyStateView(const QString &title, const QString &subtitle = {}, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);
    QString title() const;
    QString subtitle() const;

private:
    TextLabel *m_title;
    TextLabel *m_subtitle;
};

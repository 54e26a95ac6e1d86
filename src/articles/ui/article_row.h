#pragma once

#include <QJsonObject>
#include <QString>
#include <QWidget>

class LabelledCheckbox;
class PackagePicture;
class QHBoxLayout;
class TapArea;
class TaskSpinner;
class TextLabel;

// One row of the article list: the tick box in a tappable padded area, the cover (4:3, corners
// of radius 5, or "(>_<)"), the bold title, the summary in at most 2 lines, the keywords on one
// clipped line and a chevron. A row whose status is below 1 carries the task badge at its top
// right: the turning arc and the task's message, which a tap copies. A tap anywhere else opens
// the article.
//
// A row is a recycled card: setArticle() puts another article on it, and everything it shows
// and every signal it sends then come from that article alone.
class ArticleRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ArticleRow)

public:
    static constexpr int rowHeight = 112;
    static constexpr int coverWidth = 120;
    static constexpr int coverHeight = 90;

    explicit ArticleRow(QWidget *parent = nullptr);

    qint64 articleId() const { return m_id; }
    const QJsonObject &article() const { return m_article; }
    void setArticle(const QJsonObject &article);
    void setTicked(bool ticked);
    bool showsTicked() const;
    bool showsBadge() const;

    LabelledCheckbox *tickBox() const { return m_box; }
    TapArea *tickArea() const { return m_tickArea; }
    TapArea *badge() const { return m_badge; }
    PackagePicture *cover() const { return m_cover; }

    // The address a cover is shown from: a thumbnail that is an http(s) address as it is, any
    // other one after the back-end's base address; none for an empty thumbnail.
    static QString coverAddress(const QString &thumbnail);

signals:
    // The user changed the box (viaBox) or tapped the padded area around it.
    void tickRequested(qint64 id, bool ticked, bool viaBox);
    void openRequested(qint64 id);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeBadge();
    void setCover(const QString &address);

    qint64 m_id = 0;
    QJsonObject m_article;
    LabelledCheckbox *m_box = nullptr;
    TapArea *m_tickArea = nullptr;
    QHBoxLayout *m_layout = nullptr;
    PackagePicture *m_cover = nullptr;
    TextLabel *m_title = nullptr;
    TextLabel *m_description = nullptr;
    QWidget *m_keywords = nullptr;
    QHBoxLayout *m_keywordsLayout = nullptr;
    QStringList m_keywordTexts;
    TapArea *m_badge = nullptr;
    TaskSpinner *m_spinner = nullptr;
    TextLabel *m_badgeText = nullptr;
};

/*
 * Shows one article on a reusable card and reports taps on it as signals. The constructor builds
 * the fixed widgets once; setArticle() then fills them from the article and rebuilds the keyword
 * labels only when the keywords differ. The handlers read m_id and m_article at the moment of the
 * tap, so they need no rewiring when the card gets another article. A tap on the padded area only
 * asks for a tick, and setTicked() puts the answer on the box. The badge lies outside the layout,
 * so setArticle() and resizeEvent() place it by hand.
 */
#include "articles/ui/article_row.h"

#include "base/json_read.h"
#include "common/dialogs/dialog_parts.h"
#include "common/forms/labelled_checkbox.h"
#include "common/pictures/package_picture.h"
#include "common/pictures/remote_pictures.h"
#include "common/style/style.h"
#include "common/style/tap_area.h"
#include "common/overlay/task_spinner.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {
constexpr int kBadgeHeight = 22;
constexpr int kBadgeMaxWidth = 320;
} // namespace

ArticleRow::ArticleRow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("articleRow"));
    setAttribute(Qt::WA_StyledBackground);
    // The margins of 10 above and below leave 92 of the 112 pixels, just enough for the cover's
    // 90; a taller cover needs a taller row.
    setFixedHeight(rowHeight);
    setCursor(Qt::PointingHandCursor);

    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 10, 10, 10);
    m_layout->setSpacing(12);

    // The box inside a padded area: the area ticks as well, but only the box stops the poll.
    m_box = new LabelledCheckbox({
        .onChange = [this](bool ticked) { emit tickRequested(m_id, ticked, true); },
        .followsEveryUpdate = true,
    });
    m_box->setObjectName(QStringLiteral("articleTickBox"));
    // Asks for the opposite of what the box shows and leaves the box as it is, so the tick changes
    // only once setTicked() is called.
    m_tickArea = new TapArea([this] { emit tickRequested(m_id, !showsTicked(), false); });
    m_tickArea->setObjectName(QStringLiteral("articleTickArea"));
    auto *tickLayout = new QHBoxLayout(m_tickArea);
    tickLayout->setContentsMargins(14, 30, 10, 30);
    tickLayout->addWidget(m_box);
    m_layout->addWidget(m_tickArea);

    // Called here for its place in the layout: the first call creates the cover and appends it,
    // which puts it between the tick area and the texts.
    setCover(QString());

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_title = UiHelpers::boldText(QString(), {}, 1);
    m_title->setObjectName(QStringLiteral("articleTitle"));
    // The ignored width hint keeps a long title from widening the row; the title gets whatever
    // width the stretched column has.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(m_title);
    m_description = UiHelpers::plainText(QString(), {}, 2);
    m_description->setObjectName(QStringLiteral("articleDescription"));
    m_description->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(m_description);
    m_keywords = new QWidget;
    m_keywords->setObjectName(QStringLiteral("articleKeywords"));
    m_keywords->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_keywordsLayout = new QHBoxLayout(m_keywords);
    m_keywordsLayout->setContentsMargins(0, 0, 0, 0);
    m_keywordsLayout->setSpacing(6);
    column->addWidget(m_keywords);
    column->addStretch(1);
    m_layout->addLayout(column, 1);

    auto *chevron = new QLabel(QStringLiteral("›"));
    chevron->setObjectName(QStringLiteral("articleChevron"));
    chevron->setTextFormat(Qt::PlainText);
    chevron->setStyleSheet(QStringLiteral("color: #9E9E9E; font-size: 26px;"));
    m_layout->addWidget(chevron, 0, Qt::AlignVCenter);

    // The task badge, laid over the top right corner.
    m_badge = new TapArea([this] {
        // Read at the tap, so a rebound card copies the message of its present article.
        DialogParts::copyText(JsonRead::text(m_article.value(QStringLiteral("msg"))),
                              QStringLiteral("已成功复制到粘贴板"));
    }, this);
    m_badge->setObjectName(QStringLiteral("articleTaskBadge"));
    m_badge->setAttribute(Qt::WA_StyledBackground);
    m_badge->setStyleSheet(QStringLiteral("#articleTaskBadge { background: #3F51B5; border-bottom-left-radius: 6px; }"));
    auto *badgeLayout = new QHBoxLayout(m_badge);
    badgeLayout->setContentsMargins(8, 2, 10, 2);
    badgeLayout->setSpacing(6);
    m_spinner = new TaskSpinner(14);
    badgeLayout->addWidget(m_spinner);
    m_badgeText = UiHelpers::smallWrapText(QString(), {}, 1, Qt::white);
    m_badgeText->setObjectName(QStringLiteral("articleTaskText"));
    badgeLayout->addWidget(m_badgeText, 1);
    m_badge->hide();
}

QString ArticleRow::coverAddress(const QString &thumbnail)
{
    // Caught first, because an empty thumbnail would otherwise be taken for a back-end path and
    // produce an address.
    if (thumbnail.isEmpty())
        return {};
    if (thumbnail.startsWith(QStringLiteral("http://")) || thumbnail.startsWith(QStringLiteral("https://")))
        return thumbnail;
    return RemotePictures::backendAddress(thumbnail);
}

void ArticleRow::setCover(const QString &address)
{
    // Later calls only change the address: a second widget would be appended behind the chevron.
    if (m_cover) {
        m_cover->setAddress(address);
        return;
    }
    m_cover = new PackagePicture(address);
    m_cover->setObjectName(QStringLiteral("articleCover"));
    m_cover->setRadius(5);
    m_cover->setFixedSize(coverWidth, coverHeight);
    // Clicks on the cover fall through to the row and open the article.
    m_cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_layout->addWidget(m_cover, 0, Qt::AlignVCenter);
}

void ArticleRow::setArticle(const QJsonObject &article)
{
    // Equal content ends here. The tick is not part of the object, so it has to be set through
    // setTicked() even when the article stays the same.
    if (article == m_article)
        return;
    m_article = article;
    m_id = JsonRead::integer(article.value(QStringLiteral("id")), 0);
    setCover(coverAddress(JsonRead::text(article.value(QStringLiteral("thumbnail")))));
    m_title->setText(JsonRead::text(article.value(QStringLiteral("title"))));
    m_description->setText(JsonRead::text(article.value(QStringLiteral("description"))));

    const QStringList keywords = JsonRead::textList(article.value(QStringLiteral("keywords")));
    // Labels are costly to rebuild while scrolling or polling, so an unchanged list keeps them.
    // m_keywordTexts must match the labels in the layout for this test to hold.
    if (keywords != m_keywordTexts) {
        m_keywordTexts = keywords;
        while (QLayoutItem *item = m_keywordsLayout->takeAt(0)) {
            if (QWidget *widget = item->widget()) {
                // Out of sight at once: a rebound card paints its new row before the old
                // keywords are deleted.
                widget->hide();
                widget->deleteLater();
            }
            // takeAt() hands the item over to the caller, and deleting it does not delete its
            // widget. The closing stretch is an item without a widget.
            delete item;
        }
        if (!keywords.isEmpty()) {
            m_keywordsLayout->addWidget(UiHelpers::smallWrapText(QStringLiteral("关键词："), {}, 1, Style::text87));
            for (const QString &keyword : keywords) {
                TextLabel *text = UiHelpers::smallWrapText(keyword, {}, 1, Style::indigo);
                text->setObjectName(QStringLiteral("articleKeyword"));
                m_keywordsLayout->addWidget(text);
            }
            m_keywordsLayout->addStretch(1);
        }
        m_keywords->setVisible(!keywords.isEmpty());
    }

    // Status 0 or -1 counts as running, 1 and above does not; the fallback of 1 leaves an article
    // without a status unbadged.
    const bool running = JsonRead::integer(article.value(QStringLiteral("status")), 1) < 1;
    // Set before placeBadge(), which derives the badge's width from this text.
    m_badgeText->setText(JsonRead::text(article.value(QStringLiteral("msg"))));
    m_badge->setToolTip(UiHelpers::plainToolTip(m_badgeText->text()));
    m_badge->setVisible(running);
    if (running) {
        placeBadge();
        // The badge overlaps the row's content, so it has to be on top to be seen and tapped.
        m_badge->raise();
    }
}

void ArticleRow::setTicked(bool ticked)
{
    m_box->setValue(ticked);
}

bool ArticleRow::showsTicked() const
{
    return m_box->value();
}

bool ArticleRow::showsBadge() const
{
    // Asks about the badge alone: isVisible() would be false while the row itself is not on
    // screen.
    return m_badge->isVisibleTo(this);
}

void ArticleRow::placeBadge()
{
    // The width follows the message within 80 to 320: a hint of 50 gives 80, 200 stays, 500 gives
    // 320. In a row 600 wide a badge of 200 starts at x = 400, flush with the right edge.
    const int width = std::min(kBadgeMaxWidth, std::max(80, m_badge->sizeHint().width()));
    m_badge->setGeometry(this->width() - width, 0, width, kBadgeHeight);
}

void ArticleRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeBadge();
}

// Other buttons are left unaccepted and pass on to the parent.
void ArticleRow::mousePressEvent(QMouseEvent *event)
{
    // Taken here so that the release comes to the row.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void ArticleRow::mouseReleaseEvent(QMouseEvent *event)
{
    // A press dragged off the row and released outside opens nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit openRequested(m_id);
}

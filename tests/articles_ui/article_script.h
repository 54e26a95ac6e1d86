#pragma once

#include "sites_ui/sites_ui_support.h"

#include "articles/ui/article_editor_page.h"
#include "articles/ui/article_list_page.h"
#include "articles/ui/article_row.h"
#include "frame/page_frame.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QScrollArea>
#include <QScrollBar>

// Article records and replies for the fake back-end.
inline QJsonObject article(qint64 id, qint64 status = 1, const QString &msg = {})
{
    return QJsonObject{{"id", id},
                       {"title", QStringLiteral("文章标题%1").arg(id)},
                       {"description", QStringLiteral("第%1篇文章的摘要，介绍建站与运营的做法。").arg(id)},
                       {"keywords", QJsonArray{"建站", "教程"}},
                       {"thumbnail", QString()},
                       {"status", status},
                       {"msg", msg}};
}

inline QByteArray articleList(const QJsonArray &list, qint64 total = -1)
{
    return json(QJsonObject{{"code", 0}, {"msg", ""}, {"total", total < 0 ? list.size() : total}, {"article_list", list}});
}

// Articles ids first to first + count - 1, drafts.
inline QJsonArray drafts(qint64 first, int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(article(first + i));
    return list;
}

inline QByteArray articleReply(const QJsonObject &record)
{
    return json(QJsonObject{{"code", 0}, {"msg", ""}, {"article", record}});
}

// The editor once it is the screen shown.
inline ArticleEditorPage *shownEditor()
{
    ArticleEditorPage *editor = nullptr;
    [[maybe_unused]] const bool shown =
        QTest::qWaitFor([&] { return (editor = qobject_cast<ArticleEditorPage *>(currentScreen())) != nullptr; });
    return editor;
}

// Whether a card lies wholly inside the visible part of the list, where a person sees it (the
// spare cards above and below it exist but are out of sight).
inline bool inView(ArticleListPage *page, const QWidget *card)
{
    const QWidget *viewport = page->list()->viewport();
    return card->isVisible() && viewport->rect().contains(QRect(card->mapTo(viewport, QPoint(0, 0)), card->size()));
}

// The card of an article's row once the list is scrolled to show it, as a person scrolls to a
// row (only the rows in or near view have a card); none when the article is not listed.
inline ArticleRow *scrolledTo(ArticleListPage *page, qint64 id)
{
    const int index = page->model().rowOf(id);
    if (index < 0)
        return nullptr;
    page->list()->verticalScrollBar()->setValue(index * ArticleRow::rowHeight);
    ArticleRow *card = nullptr;
    [[maybe_unused]] const bool shown = QTest::qWaitFor([&] { return (card = page->row(id)) && inView(page, card); });
    return card;
}

// The ids of the cards that exist, top first (all rows while the list is short).
inline QList<qint64> shownIds(ArticleListPage *page)
{
    QList<qint64> ids;
    for (ArticleRow *row : page->rows())
        ids.append(row->articleId());
    return ids;
}

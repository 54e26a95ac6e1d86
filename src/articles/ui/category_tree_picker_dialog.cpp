/*
 * Lets the user search the article categories and closes with the record of the tapped one. Each
 * accepted search replaces the stored records and the tree built from them together, because a tap
 * hands back only a key, which is then looked up in those records. Typing merely updates the
 * search text; the constructor and the search button start the request.
 */
#include "articles/ui/category_tree_picker_dialog.h"

#include "articles/article_category.h"
#include "articles/article_category_requests.h"
#include "articles/category_tree.h"
#include "articles/ui/category_tree_view.h"
#include "common/overlay/busy_request.h"
#include "common/dialogs/dialog_parts.h"
#include "common/forms/header_search.h"
#include "common/overlay/overlay.h"
#include "common/style/ui_helpers.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {
constexpr int kContentWidth = 320;
constexpr int kTreeHeight = 400;
} // namespace

CategoryTreePickerDialog::CategoryTreePickerDialog(QWidget *parent) : DialogLayer(parent)
{
    setObjectName(QStringLiteral("categoryTreePickerDialog"));
    setClosesOnOutsideClick(true);
    QVBoxLayout *column = DialogParts::titledColumn(this, QStringLiteral("选择文章分类"),
                                                    QStringLiteral("categoryTreePickerContent"), kContentWidth);
    column->setSpacing(10);
    m_search = new HeaderSearch({
        .hint = QStringLiteral("搜索分类..."),
        .width = kContentWidth,
        .onChange = [this](const QString &text) { m_searchText = text; },
        .onSearch = [this] { searchFromButton(); },
    });
    column->addWidget(m_search);
    m_tree = new CategoryTreeView([this](const QString &key) { pick(key); });
    m_tree->setFixedSize(kContentWidth, kTreeHeight);
    column->addWidget(m_tree);
    // Comes last because the task starts at once and its reply is drawn into m_tree.
    runSearch();
}

QCoro::Task<bool> CategoryTreePickerDialog::runSearch()
{
    QPointer self(this);
    // Only the latest search's reply shows.
    const int generation = ++m_searchGeneration;
    const std::optional<BackendReply> reply = co_await awaitWithBusy(this, searchArticleCategories(m_searchText));
    // False also covers an overtaken search: if the button is pressed while the opening search (1)
    // runs, the counter is 2 and reply 1 is dropped.
    if (!self || !reply || generation != m_searchGeneration)
        co_return false;
    m_categories = reply->records(QStringLiteral("cate_list"));
    m_tree->setTree(buildCategoryTree(m_categories), QString());
    co_return true;
}

QCoro::Task<> CategoryTreePickerDialog::searchFromButton()
{
    co_await runSearch();
}

void CategoryTreePickerDialog::pick(const QString &key)
{
    // A key without a record does nothing, and a further tap cannot finish the dialog twice.
    const std::optional<QJsonObject> category = ArticleCategory::findByKey(m_categories, key);
    if (category && !isFinished())
        finish(*category);
}

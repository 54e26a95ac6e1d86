/*
 * Shows the article categories as a tree beside a panel whose heading and entries follow the
 * tapped category. The page keeps the loaded records, the selected key and the selected record in
 * step; an empty record stands for the top level, where the edit entry is hidden. A tap looks its
 * record up in the loaded list. A save or a delete in the edit dialog updates the selection first
 * and then loads the list again, so the tree is rebuilt around the new key.
 */
#include "articles/ui/article_categories_page.h"

#include "articles/article_category.h"
#include "articles/article_category_requests.h"
#include "articles/category_tree.h"
#include "articles/ui/category_edit_dialog.h"
#include "articles/ui/category_tree_view.h"
#include "base/json_read.h"
#include "common/overlay/busy_request.h"
#include "common/dialogs/dialog_layer.h"
#include "common/pictures/icons.h"
#include "common/navigation/navigation.h"
#include "common/style/style.h"
#include "common/style/tap_area.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "frame/page_frame.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One entry of the side panel: a right chevron and a bold text.
TapArea *panelEntry(const QString &text, const QString &objectName, UiHelpers::Action onTap)
{
    auto *icon = new QToolButton;
    icon->setProperty("buttonRole", QStringLiteral("icon"));
    icon->setAutoRaise(true);
    icon->setIcon(tintedSvgIcon(QStringLiteral(":/articles/icons/chevron_right.svg"), Style::text87));
    icon->setIconSize(QSize(20, 20));
    icon->setFixedSize(21, 21);
    // The button serves as a picture only; presses on the chevron pass through to the row.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    TapArea *entry = UiHelpers::labelledTapRow(icon, std::move(onTap), UiHelpers::boldText(text),
                                               QMargins(0, 8, 12, 8), {}, 6);
    entry->setObjectName(objectName);
    return entry;
}

} // namespace

ArticleCategoriesPage::ArticleCategoriesPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("articleCategoriesPage"));
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);

    m_tree = new CategoryTreeView([this](const QString &key) { tapNode(key); });
    // Stretch 2 against the panel's 1: of a body 920 wide, 20 go to the gap, about 600 to the tree
    // and 300 to the panel.
    row->addWidget(m_tree, 2);

    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("categorySidePanel"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(4);
    m_heading = UiHelpers::boldText(QStringLiteral("顶级分类"));
    m_heading->setObjectName(QStringLiteral("categoryHeading"));
    column->addWidget(m_heading);
    column->addSpacing(8);
    column->addWidget(panelEntry(QStringLiteral("所有文章"), QStringLiteral("allArticlesEntry"),
                                 [this] { openArticles(); }),
                      0, Qt::AlignLeft);
    m_editEntry = panelEntry(QStringLiteral("编辑删除"), QStringLiteral("editCategoryEntry"), [this] {
        // An empty object would still fill the optional and so open the dialog as an edit of
        // nothing; this test rules that out.
        if (!m_selection.isEmpty())
            openCategoryEditDialog(m_selection);
    });
    column->addWidget(m_editEntry, 0, Qt::AlignLeft);
    column->addWidget(panelEntry(QStringLiteral("创建分类"), QStringLiteral("createCategoryEntry"),
                                 [this] { openCategoryEditDialog(std::nullopt); }),
                      0, Qt::AlignLeft);
    column->addStretch(1);
    row->addWidget(panel, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(body, PageFrameOptions{
                                              .title = QStringLiteral("文章分类"),
                                              .bodyPadding = QMargins(15, 10, 15, 15),
                                          }));
    // Puts the panel into its top-level state at once, since the load started next answers later.
    redraw();
    loadCategoryTree();
}

ArticleCategoriesPage::~ArticleCategoriesPage() = default;

QCoro::Task<bool> ArticleCategoriesPage::loadCategoryTree()
{
    QPointer self(this);
    // Loads started one after another (a save, then a delete) may answer out of order: only the
    // latest one's list is kept.
    const int generation = ++m_loadGeneration;
    const std::optional<BackendReply> reply = co_await awaitWithBusy(this, searchArticleCategories());
    // Two loads started in a row get numbers 1 and 2. When the first one's reply arrives, the
    // counter stands at 2, so it is dropped whether it comes early or late. A load without a reply
    // also ends in false and leaves the list shown as it was.
    if (!self || !reply || generation != m_loadGeneration)
        co_return false;
    m_categories = reply->records(QStringLiteral("cate_list"));
    m_tree->setTree(buildCategoryTree(m_categories), m_selectedKey);
    redraw();
    co_return true;
}

void ArticleCategoriesPage::tapNode(const QString &key)
{
    m_selectedKey = key;
    m_tree->setSelectedKey(key);
    // A key with no record in the loaded list gives an empty selection, which the panel shows as
    // the top level.
    m_selection = ArticleCategory::findByKey(m_categories, key).value_or(QJsonObject());
    redraw();
}

// With nothing selected the title is "分类：全部" and no cate_id is passed. A selected category named
// "A" with id 7 gives "分类：A" and a cate_id of 7.
void ArticleCategoriesPage::openArticles()
{
    const QString name = m_selection.isEmpty() ? QStringLiteral("全部")
                                               : JsonRead::text(m_selection.value(QStringLiteral("name")));
    QJsonObject arguments;
    arguments.insert(QStringLiteral("title"), QString(QStringLiteral("分类：") + name));
    if (!m_selection.isEmpty())
        arguments.insert(QStringLiteral("cate_id"), m_selection.value(QStringLiteral("id")));
    openRoute(QStringLiteral("/article"), arguments);
}

// No value creates a category, a record edits that one. The record is a copy, so a change of the
// page's selection during the dialog does not alter what is being edited.
QCoro::Task<> ArticleCategoriesPage::openCategoryEditDialog(std::optional<QJsonObject> editing)
{
    QPointer self(this);
    auto *dialog = new CategoryEditDialog({
        .form = ArticleCategory::editForm(m_categories, editing, m_selection),
        .parentChoices = ArticleCategory::parentChoices(m_categories, editing),
        .isEdit = editing.has_value(),
        .selection = m_selection,
        .onDeleted =
            [self] {
                // The dialog keeps this function for itself, so the page may be gone by the time
                // it runs.
                if (self)
                    self->forgetDeletedSelection();
            },
    });
    const QJsonValue result = co_await showDialog(dialog);
    // A dialog closed without an object as its result changes nothing, and no load is started.
    if (!self || !result.isObject())
        co_return;
    const QJsonObject reply = result.toObject();
    if (reply.contains(QStringLiteral("cate"))) {
        // The record is taken from the reply because a category just created is not in the loaded
        // list until the load below has answered.
        m_selection = JsonRead::object(reply.value(QStringLiteral("cate")));
        m_selectedKey = ArticleCategory::keyOf(m_selection);
    }
    redraw();
    loadCategoryTree();
}

void ArticleCategoriesPage::forgetDeletedSelection()
{
    // The deleted category is no longer there to act on.
    m_selection = {};
    // The same key is set on the tree straight away, so the deleted node is no longer the selected
    // one while the new list is on its way.
    m_selectedKey = QStringLiteral("0");
    m_tree->setSelectedKey(m_selectedKey);
    redraw();
    loadCategoryTree();
}

// Reads m_selection alone, so it must be called after each change to it.
void ArticleCategoriesPage::redraw()
{
    m_heading->setText(m_selection.isEmpty() ? QStringLiteral("顶级分类")
                                             : JsonRead::text(m_selection.value(QStringLiteral("name"))));
    m_editEntry->setVisible(!m_selection.isEmpty());
}

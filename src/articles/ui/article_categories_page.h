#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QWidget>

#include <optional>

class CategoryTreeView;
class TapArea;
class TextLabel;

// The article categories screen ("/article/cate", "文章分类"): the category tree (two thirds of
// the width) and a side panel headed by the selected category's name (or "顶级分类") with
// "所有文章" (the article list filtered to the selection), "编辑删除" (only with a selection) and
// "创建分类". The tree is loaded on opening and again after every save or delete.
class ArticleCategoriesPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ArticleCategoriesPage)

public:
    explicit ArticleCategoriesPage(QWidget *parent = nullptr);
    ~ArticleCategoriesPage() override;

    const QJsonArray &categories() const { return m_categories; }
    const QJsonObject &selection() const { return m_selection; }
    QString selectedKey() const { return m_selectedKey; }
    CategoryTreeView *treeView() const { return m_tree; }

    // The load of the flat list and the tree built from it; false (with the error toast) when
    // the back-end refused, the list and tree staying as they were.
    QCoro::Task<bool> loadCategoryTree();

private:
    void tapNode(const QString &key);
    void openArticles();
    QCoro::Task<> openCategoryEditDialog(std::optional<QJsonObject> editing);
    void forgetDeletedSelection();
    void redraw();

    QString m_selectedKey = QStringLiteral("0");
    QJsonArray m_categories;
    QJsonObject m_selection;
    int m_loadGeneration = 0;

    CategoryTreeView *m_tree = nullptr;
    TextLabel *m_heading = nullptr;
    TapArea *m_editEntry = nullptr;
};

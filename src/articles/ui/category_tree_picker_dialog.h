#pragma once

#include "common/dialogs/dialog_layer.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QString>

class CategoryTreeView;
class HeaderSearch;

// "选择文章分类": the category tree with a search field whose button searches (typing alone does
// not). A tap on any node closes the dialog with that category as the back-end sent it; the
// close button or a click outside closes it with nothing.
class CategoryTreePickerDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CategoryTreePickerDialog)

public:
    explicit CategoryTreePickerDialog(QWidget *parent = nullptr);

    const QJsonArray &categories() const { return m_categories; }
    CategoryTreeView *treeView() const { return m_tree; }
    HeaderSearch *search() const { return m_search; }

    // Searches with the search text; false (with the error toast) when the back-end refused,
    // the previous tree staying.
    QCoro::Task<bool> runSearch();

private:
    QCoro::Task<> searchFromButton();
    void pick(const QString &key);

    QString m_searchText;
    QJsonArray m_categories;
    int m_searchGeneration = 0;
    HeaderSearch *m_search = nullptr;
    CategoryTreeView *m_tree = nullptr;
};

#pragma once

#include "common/forms/form_validator.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

class AlertDialog;
class ArticleEditorActions;
class CategoryChips;
class PageFrame;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class TextInput;

// The article editor ("/article/edit"): one article as a form of title, content, keywords,
// summary and categories. It loads a stored article or starts a new one, saves it (in place or
// as a new article) and deletes it; the AI and insertion actions beside the fields rework them. The fields follow the article map: they are filled from it
// after a load, a save or an action on the map, never while the user types. The back button
// returns the last saved article, or {} when nothing was saved; a delete closes the editor with
// {"is_delete": true, "id": the id deleted} (after a save as new, the new article's id).
class ArticleEditorPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ArticleEditorPage)

public:
    explicit ArticleEditorPage(const QJsonObject &arguments = {}, QWidget *parent = nullptr);

    // The article map as it stands (what a save sends).
    const QJsonObject &article() const { return m_article; }
    // Replaces the article map and fills the fields and the title from it.
    void setArticle(const QJsonObject &article);
    // Fills the four text fields from the map, each with its cursor at the end.
    void refillFields();
    // The form check: every field stores its value; false when the title or the content is
    // empty (its message shows in the info toast).
    bool validateForm();
    // What the back button returns now.
    const QJsonObject &backResult() const { return m_backResult; }

    TextInput *titleInput() const { return m_titleInput; }
    TextInput *contentInput() const { return m_contentInput; }
    TextInput *keywordsInput() const { return m_keywordsInput; }
    TextInput *descriptionInput() const { return m_descriptionInput; }
    CategoryChips *categoryChips() const { return m_categories; }
    // The form's column, for rows added below the text fields.
    QVBoxLayout *formColumn() const { return m_column; }
    // The AI and insertion actions on the fields.
    ArticleEditorActions *actions() const { return m_actions; }

private:
    QCoro::Task<> load(qint64 articleId);
    QCoro::Task<> save();
    QCoro::Task<> saveFrom(QPointer<AlertDialog> alert, bool asNew);
    QCoro::Task<> remove();
    QCoro::Task<> removeFrom(QPointer<AlertDialog> alert);
    // A labelled row; links, when given, go below the field.
    void addRow(const QString &label, QWidget *field, QWidget *links = nullptr);

    QJsonObject m_article;
    QJsonObject m_backResult;
    PageFrame *m_frame = nullptr;
    QVBoxLayout *m_column = nullptr;
    TextInput *m_titleInput = nullptr;
    TextInput *m_contentInput = nullptr;
    TextInput *m_keywordsInput = nullptr;
    TextInput *m_descriptionInput = nullptr;
    CategoryChips *m_categories = nullptr;
    ArticleEditorActions *m_actions = nullptr;
    FormValidator m_form;
};

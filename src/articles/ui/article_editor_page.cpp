/*
 * Holds one article as a JSON map and ties a form to it in both directions. Typing writes the
 * changed field into the map, while a load, a save or an action replaces the map through
 * setArticle(), which refills the fields. Saving and deleting take two coroutines each: the first
 * shows a confirmation, and its confirm callback starts the second, which sends the request and
 * finishes the alert only on success. The page can be destroyed during a request, so each
 * coroutine tests a QPointer to it before going on.
 */
#include "articles/ui/article_editor_page.h"

#include "articles/article_editor_form.h"
#include "articles/article_requests.h"
#include "articles/ui/article_editor_actions.h"
#include "base/json_read.h"
#include "common/dialogs/alert_dialog.h"
#include "common/forms/category_chips.h"
#include "common/dialogs/common_actions.h"
#include "common/dialogs/dialog_parts.h"
#include "common/pictures/icons.h"
#include "common/forms/labelled_checkbox.h"
#include "common/navigation/navigation.h"
#include "common/overlay/overlay.h"
#include "common/style/style.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "frame/page_frame.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kLabelWidth = 50;
const QString kTitle = QStringLiteral("title");
const QString kContent = QStringLiteral("content");
const QString kKeywords = QStringLiteral("keywords");
const QString kDescription = QStringLiteral("description");
} // namespace

// The map is filled in the initializer list because the chips, the frame's title and the first
// refill below all read it.
ArticleEditorPage::ArticleEditorPage(const QJsonObject &arguments, QWidget *parent)
    : QWidget(parent), m_article(ArticleEditorForm::fromArguments(arguments))
{
    setObjectName(QStringLiteral("articleEditorPage"));

    QToolButton *deleteButton = UiHelpers::smallIconButton(commonIcon(QStringLiteral("delete"), Style::redAccent),
                                                           [this] { remove(); }, QStringLiteral("删除"), 32, 22);
    deleteButton->setObjectName(QStringLiteral("deleteArticleButton"));
    auto *saveButton = new QPushButton(QStringLiteral("保存"));
    saveButton->setObjectName(QStringLiteral("saveArticleButton"));
    saveButton->setToolTip(QStringLiteral("保存"));
    saveButton->setCursor(Qt::PointingHandCursor);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on to its end
    // without being held.
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });

    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("articleForm"));
    QPalette formPalette = form->palette();
    formPalette.setColor(QPalette::Window, Style::surface);
    form->setPalette(formPalette);
    // Without this a plain child widget does not paint the Window colour set in its palette.
    form->setAutoFillBackground(true);
    m_column = new QVBoxLayout(form);
    m_column->setContentsMargins(0, 0, 10, 20);
    m_column->setSpacing(14);
    // Must exist before the first row, since the rows ask it for their links. The inputs are still
    // null here, which is fine because building the links does not use the editor.
    m_actions = new ArticleEditorActions(this);

    // The check refuses an empty title and leaves the map alone, but onChange stores every text it
    // is given, an empty one too. Clearing the field therefore clears the title in the map as
    // well.
    m_titleInput = new TextInput({
        .hint = QStringLiteral("输入文章标题"),
        .valueCheck = [this](const QString &text) -> std::optional<QString> {
            if (text.isEmpty())
                return QStringLiteral("输入文章标题");
            m_article.insert(kTitle, text);
            return std::nullopt;
        },
        .onChange = [this](const QString &text) { m_article.insert(kTitle, text); },
    });
    m_titleInput->setObjectName(QStringLiteral("articleTitleInput"));
    addRow(QStringLiteral("标题"), m_titleInput, m_actions->titleLinks());

    m_contentInput = new TextInput({
        .hint = QStringLiteral("输入文章内容"),
        .maxLines = 14,
        .valueCheck = [this](const QString &text) -> std::optional<QString> {
            if (text.isEmpty())
                return QStringLiteral("输入文章内容");
            m_article.insert(kContent, text);
            return std::nullopt;
        },
        .onChange = [this](const QString &text) { m_article.insert(kContent, text); },
    });
    m_contentInput->setObjectName(QStringLiteral("articleContentInput"));
    addRow(QStringLiteral("内容"), m_contentInput, m_actions->contentStrip());

    // The field shows one text while the map keeps a JSON array, so both callbacks convert. Typing
    // uses keywordList() and the form check uses checkedKeywordList(); the check never refuses, so
    // an article may have no keywords.
    m_keywordsInput = new TextInput({
        .hint = QStringLiteral("输入文章关键词 多个用,隔开"),
        .maxLines = 2,
        .valueCheck = [this](const QString &text) -> std::optional<QString> {
            m_article.insert(kKeywords, QJsonArray::fromStringList(ArticleEditorForm::checkedKeywordList(text)));
            return std::nullopt;
        },
        .onChange =
            [this](const QString &text) {
                m_article.insert(kKeywords, QJsonArray::fromStringList(ArticleEditorForm::keywordList(text)));
            },
    });
    m_keywordsInput->setObjectName(QStringLiteral("articleKeywordsInput"));
    addRow(QStringLiteral("关键词"), m_keywordsInput, m_actions->keywordsLinks());

    m_descriptionInput = new TextInput({
        .hint = QStringLiteral("输入文章摘要"),
        .maxLines = 3,
        .valueCheck = [this](const QString &text) -> std::optional<QString> {
            m_article.insert(kDescription, text);
            return std::nullopt;
        },
        .onChange = [this](const QString &text) { m_article.insert(kDescription, text); },
    });
    m_descriptionInput->setObjectName(QStringLiteral("articleDescriptionInput"));
    addRow(QStringLiteral("摘要"), m_descriptionInput, m_actions->summaryLinks());
    // Only the title and the content can fail the check; the other two are listed so that their
    // values are stored by it. The category chips take no part.
    m_form = FormValidator{m_titleInput, m_contentInput, m_keywordsInput, m_descriptionInput};

    // The chips work on the article map; only its two category lists come back from them, so
    // that what was typed meanwhile stays.
    m_categories = new CategoryChips({
        .value = m_article,
        .onChange =
            [this](const QJsonObject &value) {
                // When the chips' map lacks a key, value() gives Undefined, and inserting that
                // removes the key from the article.
                m_article.insert(QStringLiteral("cate_keys"), value.value(QStringLiteral("cate_keys")));
                m_article.insert(QStringLiteral("cate_list"), value.value(QStringLiteral("cate_list")));
            },
    });
    m_categories->setObjectName(QStringLiteral("articleCategories"));
    addRow(QStringLiteral("分类"), m_categories);
    m_column->addStretch(1);

    QScrollArea *scroll = UiHelpers::verticalScroll(form);
    scroll->setObjectName(QStringLiteral("articleFormScroll"));
    m_frame = new PageFrame(scroll, PageFrameOptions{
                                        .title = ArticleEditorForm::pageTitle(m_article),
                                        .actions = {deleteButton, saveButton},
                                        .backResult = m_backResult,
                                        .bodyPadding = QMargins(20, 15, 10, 0),
                                    });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);

    refillFields();
    // Comes last because load() starts running inside this call and ends in setArticle(), which
    // needs the frame, the chips and the inputs. Without an article_id the form stays as the
    // arguments filled it.
    if (arguments.contains(QStringLiteral("article_id")))
        load(JsonRead::integer(arguments.value(QStringLiteral("article_id")), 0));
}

// The label is aligned to the top so that it stays level with the first line of a tall field.
// Stretch 1 gives the remaining width to the field, or to the column that holds the field and its
// links.
void ArticleEditorPage::addRow(const QString &label, QWidget *field, QWidget *links)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    TextLabel *text = DialogParts::fieldLabel(label, kLabelWidth);
    row->addWidget(text, 0, Qt::AlignTop);
    if (links) {
        auto *column = new QVBoxLayout;
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        column->addWidget(field);
        column->addWidget(links);
        row->addLayout(column, 1);
    } else {
        row->addWidget(field, 1);
    }
    m_column->addLayout(row);
}

// The map is replaced first, as the title, the chips and the fields are all read from it. The
// argument may be m_article itself, as when translateAll() hands article() back; the assignment
// then changes nothing and the fields are just refilled.
void ArticleEditorPage::setArticle(const QJsonObject &article)
{
    m_article = article;
    m_frame->setTitle(ArticleEditorForm::pageTitle(m_article));
    m_categories->setValue(m_article);
    refillFields();
}

// Overwrites whatever the fields show, so text that had not reached the map would be lost; the
// onChange callbacks prevent that by storing each change as it happens.
void ArticleEditorPage::refillFields()
{
    m_titleInput->setText(JsonRead::text(m_article.value(kTitle)));
    m_contentInput->setText(JsonRead::text(m_article.value(kContent)));
    m_keywordsInput->setText(ArticleEditorForm::keywordsText(m_article.value(kKeywords)));
    m_descriptionInput->setText(JsonRead::text(m_article.value(kDescription)));
}

// Not a pure query: the value checks write into m_article as they pass, so article() read
// afterwards holds the checked keyword list.
bool ArticleEditorPage::validateForm()
{
    return m_form.validate();
}

// A refused reply leaves the map and the fields as the constructor set them. A loaded article
// replaces the whole map, not single keys.
QCoro::Task<> ArticleEditorPage::load(qint64 articleId)
{
    QPointer self(this);
    showStatusToastFor(this);
    const BackendReply reply = co_await getArticle(articleId);
    if (!self)
        co_return;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    // A reply without the article keeps the map the editor has.
    const QJsonObject loaded = reply.object(QStringLiteral("article"));
    if (!loaded.isEmpty())
        setArticle(loaded);
    dismissStatusToast();
}

QCoro::Task<> ArticleEditorPage::save()
{
    QPointer self(this);
    QPointer<LabelledCheckbox> asNew = new LabelledCheckbox({
        .label = UiHelpers::plainText(QStringLiteral("另存为新文章"), {}, 1, Style::text87),
        .followsEveryUpdate = true,
    });
    asNew->setObjectName(QStringLiteral("saveAsNewBox"));
    ConfirmDialogOptions options;
    options.title = QStringLiteral("保存");
    options.content = asNew;
    // Validation waits until the user confirms. If it fails, the callback returns without
    // finishing the alert, so the user can correct the form or cancel. The box is read through its
    // QPointer, and if it is gone the save counts as a plain one.
    options.onConfirm = [self, asNew](AlertDialog *alert) {
        if (!self || !self->validateForm())
            return;
        self->saveFrom(QPointer<AlertDialog>(alert), asNew && asNew->value());
    };
    co_await showConfirmDialog(this, std::move(options));
}

// Runs after the form check, so m_article already holds the checked values. A failed request
// returns without finishing the alert, which leaves the confirmation available for another try.
QCoro::Task<> ArticleEditorPage::saveFrom(QPointer<AlertDialog> alert, bool asNew)
{
    QPointer self(this);
    showStatusToastFor(this);
    // Kept in a local because it is needed twice: as the request, and as the saved article when
    // the reply does not bring one.
    const QJsonObject sent = ArticleEditorForm::saveRequest(m_article, asNew);
    const BackendReply reply = co_await saveArticle(sent);
    if (!self)
        co_return;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    // A reply without the stored article keeps what was sent.
    QJsonObject saved = reply.object(QStringLiteral("article"));
    if (saved.isEmpty())
        saved = sent;
    m_backResult = saved;
    // The frame was given its own result when it was built, so it has to be told the new one;
    // setting m_backResult alone would change only what backResult() reports.
    m_frame->setBackResult(saved);
    setArticle(saved);
    showSuccessToast(QStringLiteral("文章保存成功"));
    // The alert may have been closed during the request; the save has taken effect either way, so
    // only this last step depends on it.
    if (alert)
        alert->finish(true);
}

QCoro::Task<> ArticleEditorPage::remove()
{
    QPointer self(this);
    ConfirmDialogOptions options;
    options.title = QStringLiteral("删除");
    options.message = QStringLiteral("是否确定删除当前文章？");
    // Captures the QPointer instead of this, so confirming after the page is gone does nothing.
    options.onConfirm = [self](AlertDialog *alert) {
        if (self)
            self->removeFrom(QPointer<AlertDialog>(alert));
    };
    co_await showConfirmDialog(this, std::move(options));
}

QCoro::Task<> ArticleEditorPage::removeFrom(QPointer<AlertDialog> alert)
{
    QPointer self(this);
    showStatusToastFor(this);
    // The article shown, which after a save as new is the new one, not the one opened.
    const qint64 id = JsonRead::integer(m_article.value(QStringLiteral("id")), 0);
    SelectionState selection;
    // The request takes a selection, so a single article goes as a list of one id.
    selection.check_ids = {id};
    const BackendReply reply = co_await deleteArticles(selection);
    if (!self)
        co_return;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    dismissStatusToast();
    // The alert is finished before the screen test below, which asks whether the editor itself is
    // the current screen.
    if (alert)
        alert->finish(true);
    // If the user has moved to another screen during the request, closing the route here would act
    // on that screen instead, so the result is then not returned.
    if (currentScreen() == this)
        closeRoute(QJsonObject{{QStringLiteral("is_delete"), true}, {QStringLiteral("id"), id}});
}

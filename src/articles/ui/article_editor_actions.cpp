/*
 * Builds the links beside the editor's fields and runs the action behind each one as a coroutine.
 * An action waits for its dialog, shows a status toast, sends values taken from the editor's
 * article map and writes the answer back with store(), directly or through takeBody(). That map,
 * owned by the page, is the shared state: it is read again after the dialog and again on writing,
 * so an action replaces its own key and keeps what changed elsewhere meanwhile. After a wait, the
 * actions object and the editor are both tested through QPointer before either is used again.
 */
#include "articles/ui/article_editor_actions.h"

#include "articles/article_ai_requests.h"
#include "articles/article_filter.h"
#include "articles/ui/article_editor_page.h"
#include "articles/ui/article_icons.h"
#include "base/json_read.h"
#include "common/dialogs/alert_dialog.h"
#include "common/dialogs/common_actions.h"
#include "common/dialogs/dialog_launcher.h"
#include "common/overlay/overlay.h"
#include "common/style/style.h"
#include "common/style/tap_area.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "writing/writing_requests.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>

#include <optional>

namespace {
// Keys of the editor's article map. A reply may name the same thing differently: the summary
// arrives under "desc" and is stored under "description", a translation arrives under "res".
const QString kTitle = QStringLiteral("title");
const QString kContent = QStringLiteral("content");
const QString kDescription = QStringLiteral("description");
const QString kKeywords = QStringLiteral("keywords");
const QString kAuthor = QStringLiteral("author");

// The row is created without a parent and gets one when the caller puts it into a layout;
// addWidget() then makes each link its child. The stretch takes the free side, so any alignment
// without the AlignRight flag packs the links to the left.
QWidget *linkRow(std::initializer_list<TapArea *> links, Qt::Alignment alignment)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (alignment & Qt::AlignRight)
        layout->addStretch(1);
    for (TapArea *link : links)
        layout->addWidget(link);
    if (!(alignment & Qt::AlignRight))
        layout->addStretch(1);
    return row;
}

// The fields the translation goes through, in order (the keywords follow).
const QStringList &translatedFields()
{
    // Built on the first call and kept until the program ends, which is what lets translateAll()
    // hold the returned reference across its waits.
    static const QStringList fields{kTitle, kContent, kDescription, kAuthor};
    return fields;
}

// What the picture insertion sends of the dialog's answer (absent keys: 0, false, "").
ArticleImageInsert imageInsert(const QJsonObject &options)
{
    ArticleImageInsert insert;
    insert.album_ids = ArticleFilter::integers(options.value(QStringLiteral("album_ids")));
    insert.every = JsonRead::integer(options.value(QStringLiteral("every")), 0);
    insert.replace = JsonRead::boolean(options.value(QStringLiteral("replace")), false);
    insert.align = JsonRead::text(options.value(QStringLiteral("align")));
    return insert;
}

// What a code-0 reply answered under key: a text (an empty one too), or none when the key is
// missing or holds anything else; the keywords: a list, or none.
std::optional<QString> answeredText(const BackendReply &reply, const QString &key)
{
    const QJsonValue value = reply.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<QJsonArray> answeredKeywords(const BackendReply &reply)
{
    const QJsonValue value = reply.value(kKeywords);
    if (!value.isArray())
        return std::nullopt;
    // The list is rebuilt from its texts, so the map gets an array of strings. An empty array is
    // still an answer, because only nullopt stands for none.
    return QJsonArray::fromStringList(JsonRead::textList(value));
}

// A code-0 reply without its answer changes nothing and says so.
void showNoAnswer()
{
    showInfoToast(QStringLiteral("未返回内容"));
}

// A writing script as the request sends it: a text as it is, a map as its JSON text.
QString scriptText(const QJsonValue &value)
{
    return value.isObject() ? JsonText::compact(value.toObject()) : JsonRead::text(value);
}
} // namespace

// The editor is the QObject parent too, so the actions are deleted along with it. A coroutine that
// resumes after that finds its QPointer null and ends without touching either object.
ArticleEditorActions::ArticleEditorActions(ArticleEditorPage *editor) : QObject(editor), m_editor(editor) {}

// The run argument points to one of the start methods, which return void; the coroutines return a
// task and so do not fit this type, which is why each has a small start wrapper. The object name
// makes the link findable among the page's children.
TapArea *ArticleEditorActions::link(const QString &name, const QString &text, const QString &icon,
                                    const QString &tooltip, void (ArticleEditorActions::*run)())
{
    QLabel *picture = UiHelpers::iconPicture(articleIcon(icon, Style::indigoAccent), 15);
    TextLabel *label = UiHelpers::smallWrapText(text, {}, 1, Style::indigoAccent);
    TapArea *area = UiHelpers::labelledTapRow(picture, [this, run] { (this->*run)(); }, label,
                                              QMargins(4, 2, 4, 2), tooltip, 3);
    area->setObjectName(name);
    return area;
}

QWidget *ArticleEditorActions::titleLinks()
{
    return linkRow({link(QStringLiteral("aiTitleLink"), QStringLiteral("生成标题"), QStringLiteral("sparkle"),
                         QStringLiteral("GPT生成文章标题"), &ArticleEditorActions::startTitle)},
                   Qt::AlignRight);
}

QWidget *ArticleEditorActions::keywordsLinks()
{
    return linkRow({link(QStringLiteral("localKeywordsLink"), QStringLiteral("本地提取"), QStringLiteral("key_text"),
                         QStringLiteral("从本地关键词库提取"), &ArticleEditorActions::startLocalKeywords),
                    link(QStringLiteral("aiKeywordsLink"), QStringLiteral("智能提取"), QStringLiteral("sparkle"),
                         QStringLiteral("GPT提取关键词"), &ArticleEditorActions::startKeywords)},
                   Qt::AlignRight);
}

QWidget *ArticleEditorActions::summaryLinks()
{
    return linkRow({link(QStringLiteral("aiSummaryLink"), QStringLiteral("提取摘要"), QStringLiteral("notes"),
                         QStringLiteral("GPT生成文章摘要"), &ArticleEditorActions::startSummary)},
                   Qt::AlignRight);
}

// The first three links stop before their dialog unless the form has both a title and a body. The
// writing link goes on with a title alone, since the body is what it produces.
QWidget *ArticleEditorActions::contentStrip()
{
    QWidget *strip =
        linkRow({link(QStringLiteral("codesLink"), QStringLiteral("插入代码"), QStringLiteral("brackets"),
                      QStringLiteral("给文章插入代码"), &ArticleEditorActions::startCodes),
                 link(QStringLiteral("imagesLink"), QStringLiteral("图库配图"), QStringLiteral("picture"),
                      QStringLiteral("随机给文章配图"), &ArticleEditorActions::startImages),
                 link(QStringLiteral("translateLink"), QStringLiteral("翻译"), QStringLiteral("language"),
                      QStringLiteral("全文翻译"), &ArticleEditorActions::startTranslation),
                 link(QStringLiteral("aiWritingLink"), QStringLiteral("智能辅写"), QStringLiteral("rewrite"),
                      QStringLiteral("GPT改写文章"), &ArticleEditorActions::startWriting)},
                Qt::AlignLeft);
    strip->setObjectName(QStringLiteral("contentActionStrip"));
    return strip;
}

// The map is copied at the moment of writing, not when the request was sent, so text typed into
// other fields during the wait survives. The whole map then goes through setArticle(), because
// changing the map alone would leave the visible fields showing the old value.
void ArticleEditorActions::store(const QString &key, const QJsonValue &value)
{
    QJsonObject article = m_editor->article();
    article.insert(key, value);
    m_editor->setArticle(article);
}

// Shared end of the writing, picture and code actions, whose replies carry the complete new body,
// not a piece to add. The key differs: "content" for the writing, "res" for the other two. An
// empty text counts as an answer and therefore empties the body.
void ArticleEditorActions::takeBody(const BackendReply &reply, const QString &key)
{
    if (!reply.ok()) {
        showInfoToast(reply.msg());
        return;
    }
    const std::optional<QString> body = answeredText(reply, key);
    if (!body) {
        showNoAnswer();
        return;
    }
    dismissStatusToast();
    store(kContent, *body);
}

QCoro::Task<> ArticleEditorActions::takeTitle()
{
    co_await takeWithModel(AiField::Title);
}

QCoro::Task<> ArticleEditorActions::takeSummary()
{
    co_await takeWithModel(AiField::Summary);
}

QCoro::Task<> ArticleEditorActions::takeKeywords()
{
    co_await takeWithModel(AiField::Keywords);
}

// Works in two passes over the field: the first switch sends the matching request, the second
// picks the reply's key and the map's key for it. The form is not validated here, so an empty body
// does not stop the action.
QCoro::Task<> ArticleEditorActions::takeWithModel(AiField field)
{
    QPointer self(this);
    const std::optional<QJsonObject> model = co_await DialogLauncher::openGptSelectDialog();
    // An empty optional means no model was chosen; the action then ends before any toast is shown
    // or request sent.
    if (!self || !m_editor || !model)
        co_return;
    const qint64 apiId = JsonRead::integer(model->value(QStringLiteral("api_id")), 0);
    // A missing api_id reads as 0, so only a positive id reaches the request. The test comes
    // before the status toast, leaving nothing to dismiss.
    if (apiId <= 0)
        co_return;
    // Read after the dialog has closed, so the request carries the body as it stands then.
    const QString content = JsonRead::text(m_editor->article().value(kContent));
    BackendReply reply;
    switch (field) {
    case AiField::Title: {
        showStatusToastFor(m_editor, QStringLiteral("生成标题"));
        const BackendReply title = co_await takeArticleTitle(apiId, content);
        reply = title;
        break;
    }
    case AiField::Summary: {
        showStatusToastFor(m_editor, QStringLiteral("提取摘要"));
        const BackendReply summary = co_await takeArticleDescription(apiId, content);
        reply = summary;
        break;
    }
    case AiField::Keywords: {
        showStatusToastFor(m_editor, QStringLiteral("提取关键词"));
        const BackendReply keywords = co_await takeArticleKeywords(apiId, content);
        reply = keywords;
        break;
    }
    }
    // One test serves all three branches, because after its wait a branch only copies the reply
    // into a local.
    if (!self || !m_editor)
        co_return;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    // The answer's key and where it goes.
    QString target;
    // Accepts both an optional text and an optional list: a filled one is converted to a
    // QJsonValue, an empty one leaves this empty. The single test below thus covers all three
    // fields, and an empty text still passes it.
    std::optional<QJsonValue> answer;
    switch (field) {
    case AiField::Title:
        target = kTitle;
        answer = answeredText(reply, QStringLiteral("title"));
        break;
    case AiField::Summary:
        target = kDescription;
        answer = answeredText(reply, QStringLiteral("desc"));
        break;
    case AiField::Keywords:
        target = kKeywords;
        answer = answeredKeywords(reply);
        break;
    }
    if (!answer) {
        showNoAnswer();
        co_return;
    }
    store(target, *answer);
    dismissStatusToast();
}

QCoro::Task<> ArticleEditorActions::takeLocalKeywords()
{
    QPointer self(this);
    // The confirm button does nothing but finish the alert with true; the work happens in this
    // coroutine once the wait returns that value.
    ConfirmDialogOptions options{
        .title = QStringLiteral("提取关键词"),
        .message = QStringLiteral("从本地词库提取文章关键词。"),
        .onConfirm = [](AlertDialog *alert) { alert->finish(true); },
    };
    const QJsonValue confirmed = co_await showConfirmDialog(m_editor.data(), std::move(options));
    // Any result other than a JSON true, such as a null value, ends the action before the request.
    if (!self || !m_editor || confirmed != QJsonValue(true))
        co_return;
    showStatusToastFor(m_editor, QStringLiteral("提取关键词"));
    const QString content = JsonRead::text(m_editor->article().value(kContent));
    // The leading :: selects the free request function. Without it the name would resolve to this
    // member, which takes no argument.
    const BackendReply reply = co_await ::takeLocalKeywords(content);
    if (!self || !m_editor)
        co_return;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    const std::optional<QJsonArray> keywords = answeredKeywords(reply);
    if (!keywords) {
        showNoAnswer();
        co_return;
    }
    store(kKeywords, *keywords);
    dismissStatusToast();
}

// The form check fails for a missing title and for a missing body alike, so its result alone
// cannot decide. With title "A" and no body it returns false, the title test is then false as
// well, and the writing goes on; with no title both conditions hold and it stops before the
// dialog.
QCoro::Task<> ArticleEditorActions::writeBody()
{
    QPointer self(this);
    // Only a missing title stops the writing: an empty body is what it fills.
    if (!m_editor || (!m_editor->validateForm() && JsonRead::text(m_editor->article().value(kTitle)).isEmpty()))
        co_return;
    const std::optional<QJsonObject> settings =
        co_await DialogLauncher::openRewriteSettingsDialog(QStringLiteral("智能辅写"));
    if (!self || !m_editor || !settings)
        co_return;
    showStatusToastFor(m_editor, QStringLiteral("智能辅写"));
    // A copy taken after the dialog, so title and keywords come from the same state of the map.
    // The answer is later written into the map as it stands then, not into this copy.
    const QJsonObject article = m_editor->article();
    const qint64 apiId = JsonRead::integer(settings->value(QStringLiteral("api_id")), 0);
    const QString title = JsonRead::text(article.value(kTitle));
    const QStringList keywords = JsonRead::textList(article.value(kKeywords));
    const QString script = scriptText(settings->value(QStringLiteral("script")));
    const BackendReply reply = co_await writeArticle(apiId, title, keywords, script);
    if (self && m_editor)
        takeBody(reply, QStringLiteral("content"));
}

// Sends one request at a time: title, content, description and author, then each keyword. If the
// description fails, title and content stay translated while the description, the author and the
// keywords keep their old values.
QCoro::Task<> ArticleEditorActions::translateAll()
{
    QPointer self(this);
    if (!m_editor || !m_editor->validateForm())
        co_return;
    const std::optional<QJsonObject> choice = co_await DialogLauncher::openTranslationSelectDialog();
    if (!self || !m_editor || !choice)
        co_return;
    showStatusToastFor(m_editor, QStringLiteral("全文翻译"));
    const QString name = JsonRead::text(choice->value(QStringLiteral("api_name")));
    const QString from = JsonRead::text(choice->value(QStringLiteral("lan_from")));
    const QString to = JsonRead::text(choice->value(QStringLiteral("lan_to")));
    // The list lives outside the coroutine frame: g++ 12 mishandles a braced list's array there.
    const QStringList &fields = translatedFields();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString key = fields.at(i);
        // Read from the map on each turn, since the previous turn has stored its result there and
        // the user may have changed this field during the wait.
        const QString text = JsonRead::text(m_editor->article().value(key));
        // An empty field costs no request and stays empty; the run moves on to the next one.
        if (text.isEmpty())
            continue;
        const BackendReply reply = co_await translateText(name, text, from, to);
        if (!self || !m_editor)
            co_return;
        if (!reply.ok()) {
            showInfoToast(reply.msg());
            co_return;
        }
        // A reply without its translation ends the run as a failure does.
        const std::optional<QString> result = answeredText(reply, QStringLiteral("res"));
        if (!result) {
            showNoAnswer();
            co_return;
        }
        // Each translation lands at once: a later failure keeps it.
        store(key, *result);
    }
    // The keywords change only when every one of them was translated.
    QJsonArray translated;
    // The list is fixed here, before the first keyword is sent, so a change to the map during the
    // waits does not alter which keywords are translated.
    const QStringList keywords = JsonRead::textList(m_editor->article().value(kKeywords));
    for (const QString &keyword : keywords) {
        const BackendReply reply = co_await translateText(name, keyword, from, to);
        if (!self || !m_editor)
            co_return;
        if (!reply.ok()) {
            showInfoToast(reply.msg());
            co_return;
        }
        const std::optional<QString> result = answeredText(reply, QStringLiteral("res"));
        if (!result) {
            showNoAnswer();
            co_return;
        }
        // Appending after each answer keeps the original order. With three keywords and a failure
        // on the second, the one result gathered so far is dropped with this local array and the
        // map keeps all three originals.
        translated.append(*result);
    }
    dismissStatusToast();
    // With no keywords to write, the unchanged map is still passed through setArticle(), so either
    // way the run ends with the fields refilled.
    if (!translated.isEmpty())
        store(kKeywords, translated);
    else
        m_editor->setArticle(m_editor->article());
}

// Sends the body together with the keywords and the dialog's options, and replaces the body with
// the text that comes back under "res".
QCoro::Task<> ArticleEditorActions::insertImages()
{
    QPointer self(this);
    // Checked before the dialog opens: pictures need a body to go into, and the check refuses an
    // empty title or body.
    if (!m_editor || !m_editor->validateForm())
        co_return;
    const std::optional<QJsonObject> options = co_await DialogLauncher::openImageInsertDialog();
    if (!self || !m_editor || !options)
        co_return;
    showStatusToastFor(m_editor, QStringLiteral("图库配图"));
    const QJsonObject article = m_editor->article();
    const QString content = JsonRead::text(article.value(kContent));
    const QStringList keywords = JsonRead::textList(article.value(kKeywords));
    const ArticleImageInsert insert = imageInsert(*options);
    const BackendReply reply = co_await insertArticleImages(content, keywords, insert);
    if (self && m_editor)
        takeBody(reply, QStringLiteral("res"));
}

// Follows the same path as insertImages(), but sends no keywords, as the codes are chosen by their
// group ids.
QCoro::Task<> ArticleEditorActions::insertCodes()
{
    QPointer self(this);
    if (!m_editor || !m_editor->validateForm())
        co_return;
    const std::optional<QJsonObject> options = co_await DialogLauncher::openCodeInsertDialog();
    if (!self || !m_editor || !options)
        co_return;
    showStatusToastFor(m_editor, QStringLiteral("插入代码"));
    const QString content = JsonRead::text(m_editor->article().value(kContent));
    const QList<qint64> groups = ArticleFilter::integers(options->value(QStringLiteral("group_ids")));
    // Used when the dialog's answer lacks the key: 100 for the spacing value and 1 for the
    // maximum, whereas the picture options fall back to 0.
    const qint64 every = JsonRead::integer(options->value(QStringLiteral("every")), 100);
    const qint64 max = JsonRead::integer(options->value(QStringLiteral("max")), 1);
    const BackendReply reply = co_await insertArticleCodes(content, groups, every, max);
    if (self && m_editor)
        takeBody(reply, QStringLiteral("res"));
}

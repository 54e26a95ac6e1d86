#pragma once

#include "base/backend_reply.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

class ArticleEditorPage;
class QWidget;
class TapArea;

// The editor's AI and insertion actions on one article: an AI title ("生成标题"), an AI summary
// ("提取摘要"), AI and local keywords ("智能提取", "本地提取"), AI writing of the body ("智能辅写"),
// the full translation ("翻译"), and pictures and codes inserted into the body ("图库配图",
// "插入代码"). Each opens the dialog that chooses how (the local keywords ask for a confirmation
// instead), shows the busy overlay with its status text, sends its request and writes the
// answer into the editor's article map, whose fields are then refilled. A code-0 reply without
// its answer (the key missing, or not a text; not a list for the keywords) changes nothing and
// ends with "未返回内容"; an empty text is an answer. Nothing is saved.
class ArticleEditorActions final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ArticleEditorActions)

public:
    explicit ArticleEditorActions(ArticleEditorPage *editor);

    // The links beside each field: the title's, the keywords' (local first, then AI), the
    // summary's, and the strip under the content ("插入代码", "图库配图", "翻译", "智能辅写").
    QWidget *titleLinks();
    QWidget *keywordsLinks();
    QWidget *summaryLinks();
    QWidget *contentStrip();

    QCoro::Task<> takeTitle();
    QCoro::Task<> takeSummary();
    QCoro::Task<> takeKeywords();
    QCoro::Task<> takeLocalKeywords();
    QCoro::Task<> writeBody();
    QCoro::Task<> translateAll();
    QCoro::Task<> insertImages();
    QCoro::Task<> insertCodes();

private:
    enum class AiField { Title, Summary, Keywords };
    // The three GPT actions: the model chosen, then the request on the content.
    QCoro::Task<> takeWithModel(AiField field);
    TapArea *link(const QString &name, const QString &text, const QString &icon, const QString &tooltip,
                  void (ArticleEditorActions::*run)());
    // Writes one key of the article map and refills the fields.
    void store(const QString &key, const QJsonValue &value);
    // A reply whose key holds the new body: the body replaced, or its message in the info toast.
    void takeBody(const BackendReply &reply, const QString &key);

    void startTitle() { takeTitle(); }
    void startSummary() { takeSummary(); }
    void startKeywords() { takeKeywords(); }
    void startLocalKeywords() { takeLocalKeywords(); }
    void startWriting() { writeBody(); }
    void startTranslation() { translateAll(); }
    void startImages() { insertImages(); }
    void startCodes() { insertCodes(); }

    QPointer<ArticleEditorPage> m_editor;
};

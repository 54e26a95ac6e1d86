#pragma once

#include "articles/article_filter.h"
#include "base/selection_state.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

class ArticleListPage;
class QPushButton;
class TapArea;

// The article list's bulk actions: the bottom bar ("删除", "发布到网站", "导出", "分类", "人性化",
// "改写", "配图", "代码" after the select-all box on the drafts and published tabs; "停止任务" on
// the task tab) and the header's "导入" and "写文章". Each action checks the selection, opens
// its dialog through its launcher, sends one request with the list's filter and selection and
// applies the result to the list. An action ignores further presses of its button until it has
// ended (its dialog closed, its reply in).
class ArticleBulkBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ArticleBulkBar)

public:
    // selectAllBox: the page's own "全选" box, shown first on every tab.
    ArticleBulkBar(ArticleListPage *page, QWidget *selectAllBox, QWidget *parent = nullptr);

    // Shows the actions of the tab (the task tab: "停止任务" only).
    void setTab(int tab);
    // The header's "导入" link and "写文章" button (the page places them).
    TapArea *importLink() const { return m_import; }
    QPushButton *writeButton() const { return m_write; }
    // Whether the action of that name runs now ("delete", "publish", ...).
    bool isRunning(const QString &action) const { return m_running.contains(action); }

private:
    // Keeps an action's name in m_running for as long as it lives (a coroutine's whole run).
    class Hold
    {
    public:
        Hold(ArticleBulkBar *bar, QString action);
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        QPointer<ArticleBulkBar> m_bar;
        QString m_action;
    };

    TapArea *addAction(const QString &name, const QString &text, const QString &icon, const QColor &color,
                       void (ArticleBulkBar::*run)());
    // False (after "请选择文章") when nothing is selected.
    bool hasSelection() const;
    // Asks with the two buttons; true only on the confirm button, which closes the alert first.
    QCoro::Task<bool> confirm(QString title, QString message, QString confirmText);
    bool pageShown() const;

    void startDelete() { runDelete(); }
    void startPublish() { runPublish(); }
    void startExport() { runExport(); }
    void startCategories() { runCategories(); }
    void startHumanise() { runHumanise(); }
    void startRewrite() { runQueuedTask(QStringLiteral("rewrite")); }
    void startImages() { runQueuedTask(QStringLiteral("images")); }
    void startCodes() { runCodes(); }
    void startStop() { runStop(); }

    QCoro::Task<> runDelete();
    QCoro::Task<> runPublish();
    QCoro::Task<> runExport();
    // After a hand-off of every draft (select-all on the drafts tab): page 1 again.
    QCoro::Task<> reloadAfterHandOff(SelectionState selection, ArticleFilter filter);
    QCoro::Task<> runCategories();
    QCoro::Task<> runHumanise();
    // "改写" (action "rewrite") or "配图" (action "images").
    QCoro::Task<> runQueuedTask(QString action);
    // Queues the task of name with its settings arg on the selection and marks its rows; busy
    // shows the overlay during the request.
    QCoro::Task<> sendTask(QString name, QString arg, bool busy);
    QCoro::Task<> runCodes();
    QCoro::Task<> runStop();
    QCoro::Task<> runWrite();
    QCoro::Task<> runImport();

    QPointer<ArticleListPage> m_page;
    QWidget *m_selectAll = nullptr;
    QList<TapArea *> m_listActions;
    TapArea *m_stop = nullptr;
    TapArea *m_import = nullptr;
    QPushButton *m_write = nullptr;
    QSet<QString> m_running;
};

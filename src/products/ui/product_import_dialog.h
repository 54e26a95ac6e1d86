#pragma once

#include "base/backend_reply.h"
#include "base/list_rows.h"
#include "common/dialogs/dialog_layer.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QUrl>

class EmptyStateView;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class RecycledCardGrid;
class RefreshPoll;
class TextLabel;

// "批量导入商品": fills the catalogue from a website (the back-end imports all its products as
// a task of type "import"; each running import covers its website's row, refreshed every second,
// with a button that stops it) or from one dropped ".csv" file. It closes without a result.
// Only the rows in or near view have a card; a card shows and acts on the website it is bound to.
class ProductImportDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductImportDialog)

public:
    explicit ProductImportDialog(QWidget *parent = nullptr);
    ~ProductImportDialog() override;

    // "web" or "csv".
    QString source() const { return m_source; }
    const ListRows &websites() const { return *m_websites; }
    RecycledCardGrid *rowCards() const { return m_rowCards; }
    // The last log_list: the running imports by website id as text.
    const QJsonObject &logs() const { return m_logs; }
    bool isDragging() const { return m_dragging; }
    RefreshPoll *poll() const { return m_poll; }

private:
    QCoro::Task<> open();
    QCoro::Task<BackendReply> loadWebsites();
    QCoro::Task<BackendReply> refreshLogs();
    QCoro::Task<> importWebsite(qint64 id);
    QCoro::Task<> stopImport(qint64 id);
    QCoro::Task<> dropFiles(QList<QUrl> urls);
    void choose(const QString &source);
    QWidget *makeSourceCard(const QString &type, const QString &name);
    QWidget *makeRow();
    void bindRow(QWidget *row, int at);
    void showLog(QWidget *row, qint64 id);
    QWidget *makeDropArea();
    void redraw();
    void redrawSources();
    void showLogs();
    void showDragging();

    QString m_source = QStringLiteral("web");
    ListRows *m_websites = nullptr;
    QJsonObject m_logs;
    bool m_dragging = false;
    RefreshPoll *m_poll = nullptr;
    // An import request runs, a stop request runs: meanwhile a second press of its kind is ignored.
    bool m_importing = false;
    bool m_stopping = false;

    QVBoxLayout *m_sourceColumn = nullptr;
    QStackedWidget *m_pages = nullptr;
    EmptyStateView *m_noWebsites = nullptr;
    QScrollArea *m_rowScroll = nullptr;
    RecycledCardGrid *m_rowCards = nullptr;
    QWidget *m_dropArea = nullptr;
    QLabel *m_dropIcon = nullptr;
    TextLabel *m_dropText = nullptr;
};

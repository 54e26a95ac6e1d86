#pragma once

#include "common/dialogs/dialog_layer.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

class EmptyStateView;
class QScrollArea;
class QVBoxLayout;
class TapArea;
class TextInput;
class TextLabel;

// Takes over websites that already run on a server ("从服务器导入网站"): the user's servers on
// the left; for the chosen one, the sites its hosting panel holds on the right, 100 a page (the
// next page loads when the end of the list comes into view), searchable; each site can be
// imported, or all of them (over every page, matching the search text) at once. Closes without a
// result.
class ImportSitesDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImportSitesDialog)

public:
    explicit ImportSitesDialog(QWidget *parent = nullptr);
    ~ImportSitesDialog() override;

    const QJsonArray &servers() const { return m_servers; }
    const QJsonObject &chosenServer() const { return m_server; }
    const QJsonArray &sites() const { return m_sites; }
    qint64 nextPage() const { return m_nextPage; }
    bool hasNoMorePages() const { return m_noMorePages; }
    QString keyword() const { return m_keyword; }

    // Whether an import of all sites runs (it may outlive the dialog that started it).
    static bool isImportingAll();

private:
    QCoro::Task<> loadServers();
    QCoro::Task<> chooseServer(qint64 hostId);
    QCoro::Task<> loadServerSites(std::optional<qint64> page = std::nullopt);
    QCoro::Task<> search();
    QCoro::Task<> importOne(QJsonObject site);
    QCoro::Task<> importAll();
    void redraw();
    void redrawServers();
    void redrawSites();
    QWidget *makeServerEntry(const QJsonObject &server);
    QWidget *makeSiteEntry(const QJsonObject &site);
    // Loads the next page when the list's last entry is in view.
    void checkLoaderInView();

    QJsonArray m_servers;
    QJsonObject m_server;
    QJsonArray m_sites;
    qint64 m_nextPage = 1;
    bool m_loading = false;
    bool m_noMorePages = false;
    QString m_keyword;
    QString m_listKeyword; // the search text of the listed pages

    TextInput *m_search = nullptr;
    TapArea *m_importAll = nullptr;
    EmptyStateView *m_noServers = nullptr;
    QScrollArea *m_serverScroll = nullptr;
    QVBoxLayout *m_serverList = nullptr;
    QWidget *m_rightPane = nullptr;
    EmptyStateView *m_noSites = nullptr;
    QScrollArea *m_siteScroll = nullptr;
    QVBoxLayout *m_siteList = nullptr;
    QList<QPointer<QWidget>> m_siteEntries;
    QWidget *m_loader = nullptr;
};

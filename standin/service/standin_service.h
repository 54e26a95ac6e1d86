#pragma once

#include "core/api_server.h"
#include "standin_seal.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <vector>

class AreaRecordSet;
class AreaWriter;
class QTimer;

// The stand-in back-end: answers the client's methods from records it keeps per area in memory
// and saves as JSON in its data folder. Each area of the client registers its methods here.
class StandinService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StandinService)

public:
    struct LoggedCall
    {
        QString method;
        QStringList fieldNames;
        // The areas written to their files while the request was answered, in order, each as
        // often as it was written.
        QStringList writtenAreas{};
    };
    // A method's answer: the reply bytes (compact JSON, code first).
    using Handler = std::function<QByteArray(StandinService &, const FormData &)>;

    // dataFolder: where the areas are saved (created when missing).
    explicit StandinService(const QString &dataFolder, QObject *parent = nullptr);
    ~StandinService() override;

    // Binds 127.0.0.1:port, retrying for up to retryMs while an ended back-end still holds it.
    bool listen(quint16 port, int retryMs = 5000);
    quint16 port() const { return m_server->port(); }

    // Methods callable without a session token.
    void registerSessionMethod(const QString &method, Handler handler);
    // Methods that need the token of a signed-in administrator.
    void registerMethod(const QString &method, Handler handler);
    // A method whose work takes a while: the answer goes out delay(form) milliseconds later.
    void registerDelayedMethod(const QString &method, std::function<int(const FormData &)> delay, Handler handler);
    // Serves GET path on the service's port.
    void addStaticFile(const QByteArray &path, const QByteArray &contentType, const QByteArray &bytes)
    {
        m_server->addStaticFile(path, contentType, bytes);
    }

    // The records of one area, loaded from its file on first use.
    QJsonObject &area(const QString &name);
    // Whether the area was used: loaded, or saved by an earlier run.
    bool hasArea(const QString &name) const;
    // Writes the area to its file and returns once it is written.
    void saveArea(const QString &name);
    // Called on the thread that writes the files after each one is written.
    void setOnFileWritten(std::function<void()> onWritten);
    // The list of an area that AreaRecords keeps, taken from the area on first use and written
    // back into it whenever the area is saved.
    AreaRecordSet &recordSet(const QString &name);
    bool hasRecordSet(const QString &name) const { return m_recordSets.count(name) > 0; }
    // The area changed: it is saved once, when the request being answered or the clock's step
    // ends, and the clock's steps that watch it run again.
    void markChanged(const QString &name);
    // Saves every area marked changed; the answer goes out while the files are written.
    void saveChanged();

    // The service's own clock, on which its simulated work moves whether or not anyone reads
    // it. A step brings its areas up to nowMs and answers when it needs to run again
    // (clockIdle: not until an area it watches changes). Steps run in the order added, each
    // once one of the areas it watches is in use (AreaRecords::inUse).
    static constexpr qint64 clockIdle = std::numeric_limits<qint64>::max();
    using ClockStep = std::function<qint64(StandinService &, qint64 nowMs)>;
    void addClockStep(const QStringList &watched, ClockStep step);
    // Something an area's steps wait for changed outside the records (a store of its own).
    void wakeClock(const QString &area);
    // Runs when the service ends, before the areas are saved: an area that keeps its records
    // in memory in another form writes them back here.
    void addShutdownHook(std::function<void()> hook) { m_shutdownHooks.append(std::move(hook)); }
    QString dataFolder() const { return m_dataFolder; }
    // The sealing key of the data folder.
    const StandinSeal &seal() const { return m_seal; }
    // Fields of an area that hold a secret a person entered (a password, a private key, an API
    // key): sealed in the area's file, open in memory. Each path names the keys from the area's
    // top, "*" standing for every element of a list or every value of an object. A field found
    // unsealed (a file of an earlier version) is taken as it is and sealed at the area's next
    // write; one that no longer opens reads as empty.
    void addSealedFields(const QString &area, const QList<QStringList> &paths);

    // The time in seconds that the service's limits count with (sign-in failures, recovery
    // codes); tests move it.
    std::function<qint64()> secondsNow = [] { return QDateTime::currentSecsSinceEpoch(); };

    // Tokens handed out at sign-in; a method registered with registerMethod needs one of them.
    void addToken(const QString &token) { m_tokens.insert(token); }
    void removeToken(const QString &token) { m_tokens.remove(token); }
    bool hasToken(const QString &token) const { return m_tokens.contains(token); }
    bool requireTokens = true;

    // The session key of the request being answered: secrets in replies (a server's password,
    // a key pair's private key) are enciphered with it; empty for a caller not signed in, whose
    // secrets go out plain. Set before each handler from sessionKeyForToken.
    QString sessionKey;
    // The session key that belongs to a token (the administrators' area provides it).
    std::function<QString(const QString &token)> sessionKeyForToken;

    // Serves /socket.host.system on the service's port.
    void setLoadSocketHandler(HttpServer::SocketHandler handler)
    {
        m_server->setLoadSocketHandler(std::move(handler));
    }

    // Serves GET requests of paths other than the API's (pictures the service makes or keeps).
    // Each area adds its own; they are asked in turn until one answers.
    void addFileHandler(ApiServer::FileHandler handler);
    // The address of a path on the service's own port.
    QString ownAddress(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:") + QString::number(port()) + path;
    }
    // The reply to one request as the wire would carry it (also logged), for callers in the
    // same process that answer on their own wire.
    QByteArray answer(const FormData &form);

    // Method names and field names of the latest requests received, oldest first, with the areas
    // each wrote, for tests (no values kept). Only the last requestLogLimit stay: a service left
    // running a working day answers a request or two every second.
    static constexpr qsizetype requestLogLimit = 256;
    const QList<LoggedCall> &requestLog() const { return m_log; }

    // Called on the service's thread with each request answered and its reply bytes, as they
    // go out (the benchmarks follow their lists' replies with it).
    std::function<void(const FormData &form, const QByteArray &reply)> onAnswered;

    // The address the configuration names as the vendor's web site.
    static QJsonObject defaultConfig();
    static QString defaultDataFolder();
    // Makes the folder and those missing above it, each readable only by the service's user
    // (as the folder itself is, when it was there before); false when it cannot be made.
    static bool makeOwnFolder(const QString &path);

signals:
    // api.exit was answered: the owner stops the service.
    void exitRequested();

private:
    // Whether a request comes from the client: addressed to the service's own loopback host and
    // port, and sent by no web page.
    bool isOwnClient(const QHash<QByteArray, QByteArray> &headers) const;
    void onCall(const ApiCall &call);
    void runClock();
    void armClock();
    // Queues the area for its file; false when it was never loaded.
    bool writeArea(const QString &name);

    struct Entry
    {
        Handler handler;
        bool needsToken = true;
        std::function<int(const FormData &)> delay{};
    };
    QString m_dataFolder;
    StandinSeal m_seal;
    QHash<QString, QList<QStringList>> m_sealedFields;
    ApiServer *m_server;
    QHash<QString, Entry> m_methods;
    QHash<QString, QJsonObject> m_areas;
    std::map<QString, std::unique_ptr<AreaRecordSet>> m_recordSets;
    QSet<QString> m_changed;
    bool m_answering = false;
    struct ClockEntry
    {
        QStringList watched;
        ClockStep step;
        qint64 dueAt = 0;
    };
    std::vector<ClockEntry> m_clockSteps;
    QTimer *m_clock;
    qsizetype m_runningStep = -1;
    std::unique_ptr<AreaWriter> m_writer;
    QSet<QString> m_tokens;
    QList<LoggedCall> m_log;
    QList<std::function<void()>> m_shutdownHooks;
    QList<ApiServer::FileHandler> m_fileHandlers;
    bool m_sessionStarted = false;
};

// Registers the methods of every area.
void registerAllAreas(StandinService &service);
// Websites.
void registerSitesArea(StandinService &service);
// Servers, their hosting panels, protection and the server-load socket.
void registerHostsArea(StandinService &service);
// SSH key pairs.
void registerSshArea(StandinService &service);
// Cloudflare accounts.
void registerCdnArea(StandinService &service);
// Site packages (basic, online, local), package groups, the export of a website as a package
// and the pictures of the packages.
void registerPackagesArea(StandinService &service);
// Package paths, ads and AI site building.
void registerInstallArea(StandinService &service);
// The code library: groups of HTML snippets for article bodies.
void registerCodeLibraryArea(StandinService &service);
// Articles: the list by state, category and keyword library, the task list, get, save, delete.
void registerArticlesArea(StandinService &service);
// Article categories: the tree, its saves and deletes.
void registerArticleCategoriesArea(StandinService &service);
// AI and translation accounts, languages and the history of writing instructions.
void registerWritingArea(StandinService &service);
// Publishing tasks with their simulated publishing and its log.
void registerPublishTasksArea(StandinService &service);
// Keyword libraries, their keywords and the scheduled writing from them.
void registerKeywordsArea(StandinService &service);
// Products, their categories and tags, CSV imports and the product tasks.
void registerProductsArea(StandinService &service);
// Image albums and their images, with the uploaded pictures.
void registerImagesArea(StandinService &service);
// Batch imports of articles from txt files and sheets, the upload of files and the template.
void registerArticleImportArea(StandinService &service);

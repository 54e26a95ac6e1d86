#include "standin_service.h"

#include "core/reply_json.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

StandinService::StandinService(const QString &dataFolder, QObject *parent)
    : QObject(parent), m_dataFolder(dataFolder), m_server(new ApiServer(this))
{
    // The records hold the users and their sessions: only the service's user may read them.
    if (QDir().mkpath(m_dataFolder))
        QFile::setPermissions(m_dataFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_server->setCallHandler([this](const ApiCall &call) { onCall(call); });
    m_server->setFileHandler([this](const HttpExchangePtr &exchange) {
        for (const ApiServer::FileHandler &handler : std::as_const(m_fileHandlers)) {
            if (handler(exchange))
                return true;
        }
        return false;
    });

    registerSessionMethod(QStringLiteral("api.pid.get"), [](StandinService &, const FormData &) {
        return okReply({{QStringLiteral("pid"), QCoreApplication::applicationPid()}});
    });
    registerSessionMethod(QStringLiteral("api.init"), [](StandinService &service, const FormData &) {
        service.m_sessionStarted = true;
        return okReply({{QStringLiteral("config"), defaultConfig()}});
    });
    registerSessionMethod(QStringLiteral("api.exit"), [](StandinService &service, const FormData &) {
        // Stop once the answer has gone out.
        QTimer::singleShot(100, &service, &StandinService::exitRequested);
        return okReply();
    });
    registerAllAreas(*this);
}

void StandinService::addFileHandler(ApiServer::FileHandler handler)
{
    m_fileHandlers.append(std::move(handler));
}

StandinService::~StandinService()
{
    for (const auto &hook : std::as_const(m_shutdownHooks))
        hook();
    for (auto it = m_areas.constBegin(); it != m_areas.constEnd(); ++it)
        saveArea(it.key());
}

bool StandinService::listen(quint16 port, int retryMs)
{
    QDeadlineTimer deadline(retryMs);
    while (!m_server->listen(port)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
    return true;
}

void StandinService::registerSessionMethod(const QString &method, Handler handler)
{
    m_methods.insert(method, Entry{std::move(handler), false});
}

void StandinService::registerMethod(const QString &method, Handler handler)
{
    m_methods.insert(method, Entry{std::move(handler), true});
}

void StandinService::registerDelayedMethod(const QString &method, std::function<int(const FormData &)> delay,
                                           Handler handler)
{
    m_methods.insert(method, Entry{std::move(handler), true, std::move(delay)});
}

QJsonObject &StandinService::area(const QString &name)
{
    auto it = m_areas.find(name);
    if (it == m_areas.end()) {
        QJsonObject records;
        QFile file(QDir(m_dataFolder).filePath(name + QStringLiteral(".json")));
        if (file.open(QIODevice::ReadOnly)) {
            const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
            if (document.isObject())
                records = document.object();
        }
        it = m_areas.insert(name, records);
    }
    return *it;
}

void StandinService::saveArea(const QString &name)
{
    const auto it = m_areas.constFind(name);
    if (it == m_areas.constEnd())
        return;
    const QString path = QDir(m_dataFolder).filePath(name + QStringLiteral(".json"));
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(QJsonDocument(*it).toJson(QJsonDocument::Compact));
        if (file.commit())
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

QJsonObject StandinService::defaultConfig()
{
    return QJsonObject{
        {QStringLiteral("site_url"), QStringLiteral("https://brivello.example.com")},
        {QStringLiteral("open_article"), true},
        {QStringLiteral("open_product"), true},
        {QStringLiteral("open_user_api"), false},
        {QStringLiteral("logo"), QString()},
        {QStringLiteral("show_version"), true},
        {QStringLiteral("auto_upgrade"), false},
    };
}

QString StandinService::defaultDataFolder()
{
    const QString override = qEnvironmentVariable("BRIVELLO_STANDIN_DIR");
    if (!override.isEmpty())
        return override;
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(QStringLiteral("brivello-standin"));
}

void StandinService::onCall(const ApiCall &call)
{
    // A method whose work takes a while answers later, unless the client has gone meanwhile.
    const auto it = m_methods.constFind(call.form.method());
    if (it != m_methods.constEnd() && it->delay && m_sessionStarted) {
        QTimer::singleShot(it->delay(call.form), this, [this, call] {
            if (call.exchange->isOpen())
                call.exchange->respondJson(answer(call.form));
        });
        return;
    }
    call.exchange->respondJson(answer(call.form));
}

QByteArray StandinService::answer(const FormData &form)
{
    const QString method = form.method();
    if (m_log.size() >= requestLogLimit)
        m_log.removeFirst();
    m_log.append(LoggedCall{method, form.names()});

    const auto it = m_methods.constFind(method);
    const bool isSessionMethod = it != m_methods.constEnd() && !it->needsToken;
    if (!m_sessionStarted && !isSessionMethod)
        return replyJson(17, QStringLiteral("会话未初始化"), {{QStringLiteral("data"), QJsonObject()}});
    if (it == m_methods.constEnd())
        return replyJson(-1, QStringLiteral("不支持的方法：") + method);
    if (it->needsToken && requireTokens && !m_tokens.contains(form.text(QStringLiteral("access_token"))))
        return replyJson(-2, QStringLiteral("登录已失效，请重新登录"));
    sessionKey = sessionKeyForToken ? sessionKeyForToken(form.text(QStringLiteral("access_token"))) : QString();
    return it->handler(*this, form);
}

#pragma once

#include "base/app_globals.h"
#include "standin_service.h"
#include "support/test_environment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

// A stand-in back-end on that data folder that answers in-process (StandinService::answer),
// initialised as the client's first call would, tokens not checked: for a fake back-end that
// passes the calls it does not script on to it.
inline std::unique_ptr<StandinService> answeringStandin(const QString &dataPath)
{
    auto service = std::make_unique<StandinService>(dataPath);
    service->requireTokens = false;
    FormData init;
    init.append({QStringLiteral("method"), "api.init"});
    service->answer(init);
    return service;
}

// The first record of the first list in the stand-in's reply to method (its demo data), or the
// empty map.
inline QJsonObject standinFirstRecord(StandinService &service, const QString &method)
{
    FormData form;
    form.append({QStringLiteral("method"), method.toUtf8()});
    const QJsonObject reply = QJsonDocument::fromJson(service.answer(form)).object();
    for (auto it = reply.constBegin(); it != reply.constEnd(); ++it) {
        if (it.value().isArray() && it.value().toArray().first().isObject())
            return it.value().toArray().first().toObject();
    }
    return {};
}

// The id of a text model account the stand-in's demo data holds configured (status 1), as the
// writing dialogs offer it; 0 when there is none. Starts the session as the client's first
// call would.
inline qint64 standinTextAccount(StandinService &service)
{
    FormData init;
    init.append({QStringLiteral("method"), "api.init"});
    service.answer(init);
    FormData form;
    form.append({QStringLiteral("method"), "api.account.search"});
    form.append({QStringLiteral("type"), "text"});
    const QJsonObject reply = QJsonDocument::fromJson(service.answer(form)).object();
    for (const QJsonValue &account : reply.value(QStringLiteral("account_list")).toArray()) {
        if (account.toObject().value(QStringLiteral("status")).toInteger() == 1)
            return account.toObject().value(QStringLiteral("id")).toInteger();
    }
    return 0;
}

// The stand-in back-end as the client's back-end: a settings folder and a data folder of its
// own, a free loopback port, tokens not checked. Keep it alive for the whole test; it goes
// first, then its data folder, then the settings.
class StandinFixture
{
    Q_DISABLE_COPY_MOVE(StandinFixture)

public:
    StandinFixture() { m_environment.openSettings(); }

    // Starts the service on the data folder (again after stop(), with what it wrote back) and
    // points the client at it; false when it cannot listen.
    [[nodiscard]] bool start()
    {
        m_service = std::make_unique<StandinService>(m_data.path());
        m_service->requireTokens = false;
        if (!m_service->listen(0))
            return false;
        globals().backendBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(m_service->port());
        return true;
    }
    // Stops the service, which writes back what changed.
    void stop() { m_service.reset(); }

    StandinService &service() { return *m_service; }
    // A file in the service's data folder.
    QString dataPath(const QString &name) const { return m_data.filePath(name); }

private:
    TestEnvironment m_environment;
    QTemporaryDir m_data;
    std::unique_ptr<StandinService> m_service;
};

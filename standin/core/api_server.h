#pragma once

#include "form_data.h"
#include "http_server.h"

#include <QHash>
#include <QObject>

#include <functional>

// One back-end request: its decoded form and the exchange to answer it on.
struct ApiCall
{
    FormData form;
    HttpExchangePtr exchange;
    QString method() const { return form.method(); }
};

// The back-end's wire: multipart POSTs to /api_v1 and the server-load WebSocket, on loopback.
class ApiServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ApiServer)

public:
    using CallHandler = std::function<void(const ApiCall &)>;
    // Answers a GET of another path (files the service serves itself); false when it has none.
    using FileHandler = std::function<bool(const HttpExchangePtr &)>;
    static inline const QByteArray apiPath = "/api_v1";
    static inline const QByteArray loadSocketPath = "/socket.host.system";

    explicit ApiServer(QObject *parent = nullptr);

    bool listen(quint16 port) { return m_http->listen(port); }
    quint16 port() const { return m_http->port(); }
    QString errorString() const { return m_http->errorString(); }
    void close() { m_http->close(); }
    void setCallHandler(CallHandler handler) { m_handler = std::move(handler); }
    void setLoadSocketHandler(HttpServer::SocketHandler handler);
    void setFileHandler(FileHandler handler) { m_files = std::move(handler); }
    void setAdmission(HttpServer::Admission admission) { m_http->setAdmission(std::move(admission)); }
    // Answers GET path with these bytes (pictures and pages the stand-in serves itself).
    void addStaticFile(const QByteArray &path, const QByteArray &contentType, const QByteArray &bytes);

private:
    HttpServer *m_http;
    CallHandler m_handler;
    FileHandler m_files;
    QHash<QByteArray, std::pair<QByteArray, QByteArray>> m_staticFiles;
};

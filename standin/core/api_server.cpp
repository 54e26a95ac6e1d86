/*
 * Routes HTTP requests in a fixed order: registered static files, then the file handler for other
 * paths, then form POSTs to apiPath, which go to the call handler as an ApiCall. The handlers and
 * files are looked up per request, so they may be set after construction. A request that fails a
 * check is answered here and goes no further.
 */
#include "api_server.h"

ApiServer::ApiServer(QObject *parent) : QObject(parent), m_http(new HttpServer(this))
{
    m_http->setRequestHandler([this](const HttpExchangePtr &exchange) {
        const auto file = m_staticFiles.constFind(exchange->path);
        if (file != m_staticFiles.constEnd() && exchange->method == "GET") {
            exchange->respond(200, file->first, file->second);
            return;
        }
        if (exchange->path != apiPath) {
            // A true result means the file handler has already answered the exchange; on false the
            // 404 below answers it.
            if (exchange->method == "GET" && m_files && m_files(exchange))
                return;
            exchange->respond(404, "text/plain", "not found");
            return;
        }
        if (exchange->method != "POST") {
            exchange->respond(405, "text/plain", "method not allowed");
            return;
        }
        auto form = FormData::decode(exchange->headers.value("content-type"), exchange->body);
        if (!form) {
            exchange->respond(400, "text/plain", "malformed form");
            return;
        }
        if (!m_handler) {
            exchange->respond(500, "text/plain", "no handler");
            return;
        }
        // From here on, answering the exchange is the handler's task.
        m_handler(ApiCall{std::move(*form), exchange});
    });
}

void ApiServer::setLoadSocketHandler(HttpServer::SocketHandler handler)
{
    m_http->setWebSocketHandler(loadSocketPath, std::move(handler));
}

void ApiServer::addStaticFile(const QByteArray &path, const QByteArray &contentType, const QByteArray &bytes)
{
    // Adding a path again replaces its earlier content.
    m_staticFiles.insert(path, {contentType, bytes});
}

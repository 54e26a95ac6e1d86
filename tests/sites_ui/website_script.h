#pragma once

#include "support/fake_backend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QObject>

// Answers the fake back-end's web.search from a list of websites, as the back-end would: the
// ids asked for, or the tab (task: sites with a msg, tip: sites with a tip), the keywords
// (every one in the domain or title) and the page, each with what the sites were when it
// arrived. A test changes the sites between ticks.
class WebsiteScript final : public QObject
{
public:
    explicit WebsiteScript(FakeBackend &fake) : m_fake(fake)
    {
        connect(&fake, &FakeBackend::requestReceived, this, [this](const QString &method) {
            if (method == QStringLiteral("web.search") && enabled)
                answer();
        });
    }

    static QJsonObject site(qint64 id, const QString &domain, const QString &title = {}, const QJsonObject &extra = {})
    {
        QJsonObject record{{"id", id},
                           {"domain", QJsonArray{domain}},
                           {"title", title.isEmpty() ? domain : title},
                           {"image", ""},
                           {"app_base", "WordPress"},
                           {"gid", 1},
                           {"host_id", 7},
                           {"host_name", "192.0.2.7"},
                           {"msg", ""},
                           {"tip", ""},
                           {"status", 1},
                           {"ssl", false},
                           {"ssl_auto", 0}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            record.insert(it.key(), it.value());
        return record;
    }
    // count sites with ids from first down (newest first), domains site<id>.example.com.
    static QList<QJsonObject> many(int count, qint64 first = 1000)
    {
        QList<QJsonObject> out;
        for (int i = 0; i < count; ++i)
            out.append(site(first - i, QStringLiteral("site%1.example.com").arg(first - i)));
        return out;
    }

    QList<QJsonObject> sites;
    bool enabled = true;
    int searches = 0;

private:
    void answer()
    {
        ++searches;
        const FormData form = m_fake.lastRequest(QStringLiteral("web.search")).form;
        const QStringList idTexts = form.texts(QStringLiteral("ids"));
        const QString tap = form.text(QStringLiteral("tap"));
        const QStringList keywords = form.texts(QStringLiteral("keywords"));
        QList<QJsonObject> found;
        for (const QJsonObject &record : std::as_const(sites)) {
            const QString id = QString::number(record.value("id").toInteger());
            if (!idTexts.isEmpty()) {
                if (idTexts.contains(id))
                    found.append(record);
                continue;
            }
            if (tap == u"task" && record.value("msg").toString().isEmpty())
                continue;
            if (tap == u"tip" && record.value("tip").toString().isEmpty())
                continue;
            const QString haystack = record.value("domain").toArray().first().toString() + u' ' +
                                     record.value("title").toString();
            bool matches = true;
            for (const QString &word : keywords)
                matches = matches && haystack.contains(word);
            if (matches)
                found.append(record);
        }
        const qint64 limit = form.integer(QStringLiteral("limit"), 20);
        const qint64 page = form.integer(QStringLiteral("page"), 1);
        QJsonArray list;
        for (qsizetype i = (page - 1) * limit; i < found.size() && i < page * limit; ++i)
            list.append(found.at(i));
        // Queued, so that held replies are released with what each request found then.
        const QJsonObject reply{{"code", 0}, {"msg", ""}, {"total", qint64(found.size())}, {"web_list", list}};
        m_fake.queueReplies(QStringLiteral("web.search"), {QJsonDocument(reply).toJson(QJsonDocument::Compact)});
    }

    FakeBackend &m_fake;
};

#pragma once

#include "area_records.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>

class StandinService;

// The article library.
AreaRecords articleLibrary(StandinService &service);

// Adds an article that a task runs on for runMs (status 0 with its msg) and then stands as a
// draft. A non-empty publishSetup (the client's publishing setup) gives the article its
// publishing tasks once it is a draft. Returns the stored article with its id.
QJsonObject addQueuedArticle(StandinService &service, QJsonObject article, qint64 runMs,
                             const QJsonObject &publishSetup = {});

// Adds an article that the AI writes for runMs (status 0 with its msg): it then stands as a
// draft whose body is written from its title, its keywords and the writing instructions
// (script, the client's WritingScript).
QJsonObject addWritingArticle(StandinService &service, QJsonObject article, const QJsonObject &script, qint64 runMs);

// The body the AI writes about a title: the title as its heading, then the keywords, the role
// and the style of the writing instructions (those it holds), each in a paragraph of its own.
QString writtenBody(const QString &title, const QStringList &keywords, const QJsonObject &script = {});

// Gives the articles with these ids their publishing tasks from a publishing setup: at once for
// those that stand as drafts, when their task ends for those still queued.
void publishWhenReady(StandinService &service, const QList<qint64> &ids, const QJsonObject &setup);

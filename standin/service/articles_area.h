#pragma once

#include "area_records.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

class StandinService;

// The article library.
AreaRecords articleLibrary(StandinService &service);

// Adds an article that a task runs on for runMs (status 0 with its msg) and then stands as a
// draft. A non-empty publishSetup (the client's publishing setup) gives the article its
// publishing tasks once it is a draft. Returns the stored article with its id.
QJsonObject addQueuedArticle(StandinService &service, QJsonObject article, qint64 runMs,
                             const QJsonObject &publishSetup = {});

// Gives the articles with these ids their publishing tasks from a publishing setup: at once for
// those that stand as drafts, when their task ends for those still queued.
void publishWhenReady(StandinService &service, const QList<qint64> &ids, const QJsonObject &setup);

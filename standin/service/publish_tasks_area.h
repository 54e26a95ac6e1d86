#pragma once

#include "area_records.h"

#include <QJsonArray>
#include <QJsonObject>

class StandinService;

// The publishing tasks: one per article and target website.
AreaRecords publishTaskRecords(StandinService &service);

// Creates the publishing tasks of articles (each with id and title) from a publishing setup
// (gid, title, web, cron, ...): the websites the setup chose, every one of them per article with
// one2more, otherwise one per article in turn, due as its schedule spaces them.
void addPublishTasks(StandinService &service, const QJsonObject &setup, const QJsonArray &articles);

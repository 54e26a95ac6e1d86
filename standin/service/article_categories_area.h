#pragma once

#include "area_records.h"

#include <QHash>
#include <QJsonObject>
#include <QString>

class StandinService;

// The article categories: a tree kept flat, each record with id, name, parent_id (0 = top
// level) and uni_key, one 6-character segment per level after its parent's key.
AreaRecords articleCategoryRecords(StandinService &service);
// The categories by id as they stand now.
QHash<qint64, QJsonObject> articleCategoriesById(StandinService &service);

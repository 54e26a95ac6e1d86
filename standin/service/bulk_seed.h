#pragma once

#include <QString>

class StandinService;

// The benchmarks' switches: an area whose variable holds a positive number starts, in an empty
// data folder, with that many generated records in place of its demo records. Each area seeds
// itself when it is registered, in one pass, and writes its file once.
namespace BulkSeed {
// The number the variable holds; 0 when it is unset or not a positive number.
int count(const char *variable);
// The pictures generated records share, drawn once: a few files, not one a record.
constexpr int sharedPictures = 5;
} // namespace BulkSeed

// Each area's seeding, called from its register function when its variable is set.
void seedManyProducts(StandinService &service, int count);
void seedManyArticles(StandinService &service, int count);
void seedManyKeywords(StandinService &service, int count);
void seedManyImages(StandinService &service, int count);
void seedManyPublishTasks(StandinService &service, int count);

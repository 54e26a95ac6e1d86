#pragma once

#include "area_records.h"

#include <QJsonObject>
#include <QString>

class StandinService;

// The site packages kept on this computer (the "packages" area) with their demo records, as
// the package groups read them.
AreaRecords localPackageRecords(StandinService &service);
// Whether a package of that md5 is kept on this computer, or is a basic package (when basic)
// or one of the online catalogue (when catalogue).
bool isKnownPackage(StandinService &service, const QString &md5, bool basic, bool catalogue);
// A package as replies carry it: its picture as an address on the service's own port.
QJsonObject packageForReply(const StandinService &service, QJsonObject package);
// The address of the picture the service draws for a key (letters, digits and "-") on its own
// port; the same key always gives the same picture.
QString ownPictureAddress(const StandinService &service, const QString &key);

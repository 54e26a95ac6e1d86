#pragma once

#include "core/form_data.h"
#include "site_store.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>

class StandinService;

// What the websites' methods share: reading the filter and selection of a request, and
// writing a website into a reply.
namespace SiteFields {

bool flag(const FormData &form, const QString &name);
QList<qint64> ids(const FormData &form, const QString &name);
// gid, host_id, keywords (and a plain keyword), and tap unless left out.
SiteStore::Query filter(const FormData &form, bool withTap = true);
SiteStore::Selection selection(const FormData &form);
// The websites a batch request names; an empty list when check_all is off and no id is ticked.
QList<qint64> selected(SiteStore &store, const FormData &form, bool withTap = true);

// The servers' names by id, as they stand now.
QHash<qint64, QString> hostNames(StandinService &service);
// A website as replies carry it: its task kept back, its server's current name, a_pwd
// enciphered with the session key.
QJsonObject forReply(const StandinService &service, QJsonObject record,
                     const QHash<qint64, QString> &hostNames);

} // namespace SiteFields

// The methods of the websites' neighbours, registered with the websites area.
void registerSiteScriptMethods(StandinService &service); // batch SQL and TDK
void registerServerSiteMethods(StandinService &service); // a server's panel sites and files
void registerCodeMethods(StandinService &service);       // ad codes and link groups for pickers
void registerPackageGroupMethods(StandinService &service);

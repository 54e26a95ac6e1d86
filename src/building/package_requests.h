#pragma once

#include "base/backend_reply.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The requests of site packages (SitePackage maps), their categories, package groups and the
// export of a website. Each sends one map through callBackend and returns the decoded reply;
// none shows anything.

// app.basic.search. Reply: app_list (the basic packages, each with is_basic and path).
QCoro::Task<BackendReply> searchBasicPackages();
// app.agent.search: page, page_size 50, re_index true only when reIndex (otherwise absent),
// cid_list. Reply: app_list, total.
QCoro::Task<BackendReply> searchAgentPackages(int page = 1, QJsonArray categoryIds = {}, bool reIndex = false);
// app.agent.cate.search. Reply: cate_list (PackageCategory: id, name).
QCoro::Task<BackendReply> searchAgentCategories();
// app.pack.search. Reply: app_pack_list (the packages kept on this computer).
QCoro::Task<BackendReply> searchLocalPackages();
// app.pack.delete: md5.
QCoro::Task<BackendReply> deletePackage(QString md5);
// app.pack.add: pack_path (a local path with the platform's separators). A non-empty msg of a
// successful reply is a text to show.
QCoro::Task<BackendReply> addPackage(QString packPath);

// app.group.search. Reply: group_list (PackageGroup: id, name, md5s, total).
QCoro::Task<BackendReply> searchPackageGroups();
// app.group.get: id. Reply: group.
QCoro::Task<BackendReply> getPackageGroup(qint64 id);
// app.group.save: name, md5s, id (0 creates a group). Reply: group (the saved one).
QCoro::Task<BackendReply> savePackageGroup(QString name, QStringList md5s, qint64 id = 0);
// app.group.delete: id.
QCoro::Task<BackendReply> deletePackageGroup(qint64 id);

// web.export with the export form: web_id, name, version, desc, image_path, dep_name, dep_site.
QCoro::Task<BackendReply> exportWebsite(QJsonObject form);
// image.base64.get: image_path. Reply: width, height, base64.
QCoro::Task<BackendReply> getImageBase64(QString imagePath);

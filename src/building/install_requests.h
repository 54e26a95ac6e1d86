#pragma once

#include "base/backend_reply.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

// The website to create with web.add. A package install fills app_base with the package's CMS
// and app_pack with its local path; an AI-built site sends "AiBuild" and the built site's id.
struct NewWebsite
{
    QString appBase;
    QString appPack;
    QString domain;
    qint64 gid = 0;
    qint64 hostId = 0;
    qint64 sslAuto = 0;
    QString title{};
    QString image{};
    QString aUser{};
    QString aPwd{};
    QString aEmail{};
};

// web.add: gid, host_id, domain, app_base, app_pack, title, image, a_user, a_pwd, a_email,
// ssl (always false), ssl_auto; reply code, msg.
QCoro::Task<BackendReply> addWebsite(NewWebsite site);

// app.pack.path.get: md5, is_basic, is_agent; reply pack_path (the package file's local path).
QCoro::Task<BackendReply> getPackagePath(QString md5, bool isBasic = false, bool isAgent = false);

// ad.search with position "host_1"; reply ad_list of AdBanner {img_url, click_url}.
QCoro::Task<BackendReply> searchAds();

// web.ai.build for one SiteRow (gid, host_id, domain, title) with the building instruction and
// the AI account's id; rebuild asks for a new build of a site built before. Reply web: the
// built site (id, gid, host_id, domain, title, preview).
QCoro::Task<BackendReply> buildAiSite(QJsonObject row, QString script, qint64 accountId, bool rebuild = false);

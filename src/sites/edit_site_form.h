#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The edit-site dialog's form: domain (";" between the domains), title and gid.
namespace EditSiteForm {

// The empty form the dialog starts with: domain and title empty, gid 0.
QJsonObject newForm();
// The form of a loaded website (the web of web.get): its domains joined with ";", its title
// and its group.
QJsonObject fromWebsite(const QJsonObject &website);
// The domain box's check (no "网站n：" prefix, no repeat or existence check).
std::optional<QString> domainRefusal(const QString &text);
// The title box's check: "请输入网站标题" when nothing but white space; the title sent is the
// text trimmed.
std::optional<QString> titleRefusal(const QString &title);

} // namespace EditSiteForm

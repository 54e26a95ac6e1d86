#pragma once

#include <QJsonObject>
#include <QString>

// The ArticleExportForm the export dialog edits and the article list sends to
// "article.export." + ext: ext ("txt" or "excel"), field (the article fields of a txt export, in
// their order), clear_html and prefix.
namespace ArticleExportForm {

// {ext "txt", field [title, keywords, description, content], clear_html false, prefix true}.
QJsonObject defaults();
// The stored form (article_export_form) used whole; the defaults when nothing is stored, when
// the text is no map, or when its ext is neither "txt" nor "excel".
QJsonObject fromStored(const QString &stored);
// The form with the field dropped from field when it is there, else appended at its end.
QJsonObject withToggledField(const QJsonObject &form, const QString &field);
bool hasField(const QJsonObject &form, const QString &field);
// The form's prefix and clear_html as the dialog draws them and the request sends them: true
// and false when absent (or unreadable).
bool addsPrefix(const QJsonObject &form);
bool clearsHtml(const QJsonObject &form);

} // namespace ArticleExportForm

#pragma once

#include <QJsonArray>
#include <QString>
#include <QStringList>

// The AI and translation providers the client knows by name (matched exactly, letter case
// included): the form each one's account dialog shows, its model list and its console page.
// A name the table does not hold gets the model-list form with an empty list and no page.
namespace ApiProviders {

enum class FormKind {
    FourKey,            // APPID, APISecret, APIKey, APIUrl and an alias
    ModelList,          // API_KEY, a MODEL from the provider's list and an alias
    CompatibleEndpoint, // BASE, API_KEY, a typed MODEL, POST_URL and 并发数 when held, an alias
    Translation,        // APPID and the secret, no alias
};

// The names of the table, in the order they are looked up.
const QStringList &names();
FormKind formKind(const QString &name);

// The ModelOption list ({id, name}) of a provider, in table order; 智谱清言's image models
// take the place of its text models exactly when type is "image".
QJsonArray models(const QString &name, const QString &type);
// The model families an OpenApi endpoint may stand for ({id, name}, both the same text).
QJsonArray baseChoices();

// The settings key of the console addresses that replace the built-in ones: a JSON map from
// provider name to address.
inline const QString consolePagesKey = QStringLiteral("api_console_pages");
// The address of the provider's console page, or the empty text when it has none.
QString consolePage(const QString &name);

} // namespace ApiProviders

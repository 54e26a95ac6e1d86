/*
 * Turns an account record into the texts and layout values of a card, without touching a widget.
 * of() first picks section and kind from type and name, then has a helper fill the two lines and
 * the configured flag from the api map. Keys and secrets pass through masked() on their way into a
 * line, while configured is read from the raw value. An account that matches no branch comes back
 * with the defaults.
 */
#include "writing/api_account_card_state.h"

#include "base/json_read.h"
#include "writing/api_account_form.h"
#include "writing/api_providers.h"

namespace {
using Section = ApiAccountCardState::Section;
using Kind = ApiAccountCardState::Kind;
using Form = ApiProviders::FormKind;

QString field(const QJsonObject &api, const QString &key)
{
    return JsonRead::text(api.value(key));
}

// "API_KEY: ..." and "MODEL: ...", configured by the key.
void keyLines(ApiAccountCardState &state, const QJsonObject &api)
{
    state.firstLine = QStringLiteral("API_KEY: ") + ApiAccountCardState::masked(field(api, QStringLiteral("API_KEY")));
    state.secondLine = QStringLiteral("MODEL: ") + field(api, QStringLiteral("MODEL"));
    state.configured = !field(api, QStringLiteral("API_KEY")).isEmpty();
}

// "APPID: ..." and a second line, configured by the APPID.
void appIdLines(ApiAccountCardState &state, const QJsonObject &api, const QString &secondLabel,
                const QString &secondKey, bool secondMasked)
{
    const QString second = field(api, secondKey);
    state.firstLine = QStringLiteral("APPID: ") + field(api, QStringLiteral("APPID"));
    // secondMasked is true where the second field is a secret, such as APISecret; an APIUrl is
    // shown in full.
    state.secondLine = secondLabel + (secondMasked ? ApiAccountCardState::masked(second) : second);
    state.configured = !field(api, QStringLiteral("APPID")).isEmpty();
}
} // namespace

ApiAccountCardState ApiAccountCardState::of(const QJsonObject &account)
{
    ApiAccountCardState state;
    const QString name = JsonRead::text(account.value(QStringLiteral("name")));
    const QString type = JsonRead::text(account.value(QStringLiteral("type")));
    const QString alias = JsonRead::text(account.value(QStringLiteral("alias")));
    const QJsonObject api = ApiAccountForm::api(account);

    // Type and name decide together, because 智谱清言 occurs both as a text and as an image account.
    if (type == u"text" && name == u"讯飞星火") {
        state.section = Section::Text;
        state.kind = Kind::FourKey;
    } else if (type == u"text" && (name == u"通义千问" || name == u"智谱清言" || name == u"DeepSeek" ||
                                   name == u"Kimi" || name == u"OpenApi")) {
        state.section = Section::Text;
        state.kind = Kind::Key;
    } else if (type == u"image" && name == u"智谱清言") {
        state.section = Section::Image;
        state.kind = Kind::Key;
    } else if (type == u"trans") {
        state.section = Section::Translation;
        state.kind = Kind::Translation;
        state.width = translationCardWidth;
    } else {
        // Section and kind are both still None here, and title and lines are empty.
        return state;
    }

    state.title = name;
    // A Kimi account with the alias "work" is titled "Kimi - work"; a translation card shows the
    // name alone.
    if (state.kind != Kind::Translation && !alias.isEmpty())
        state.title += QStringLiteral(" - ") + alias;

    switch (state.kind) {
    case Kind::Key:
        keyLines(state, api);
        break;
    case Kind::FourKey:
        appIdLines(state, api, QStringLiteral("APIUrl: "), QStringLiteral("APIUrl"), false);
        break;
    case Kind::Translation: {
        // A translation account is configured by the field its own provider's form asks for.
        const Form form = ApiProviders::formKind(name);
        // formKind() answers ModelList for a name it does not know, so such a translation account
        // gets the API_KEY and MODEL lines; 百度翻译 reaches the last branch.
        if (form == Form::ModelList || form == Form::CompatibleEndpoint) {
            keyLines(state, api);
        } else if (form == Form::FourKey) {
            appIdLines(state, api, QStringLiteral("APIUrl: "), QStringLiteral("APIUrl"), false);
        } else {
            appIdLines(state, api, QStringLiteral("密钥: "), QStringLiteral("APISecret"), true);
        }
        break;
    }
    // None has already returned above; the case is here so that the switch names each Kind.
    case Kind::None:
        break;
    }
    return state;
}

QString ApiAccountCardState::masked(const QString &value)
{
    // The mask is always eight stars, so it tells nothing of the secret's length; only a long
    // secret keeps a few characters at its ends to be recognised by.
    constexpr int kKeptFront = 3;
    constexpr int kKeptBack = 4;
    constexpr int kShownFrom = 16;
    const QString stars(8, u'*');
    if (value.isEmpty())
        return QString();
    if (value.size() < kShownFrom)
        return stars;
    // At 16 characters or more the 7 kept ones cannot overlap: "abcdefghijklmnop" becomes
    // "abc********mnop", with 9 characters hidden.
    return value.left(kKeptFront) + stars + value.right(kKeptBack);
}

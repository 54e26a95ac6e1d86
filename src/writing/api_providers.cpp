/*
 * Answers lookups about the known providers: form kind, selectable models, base choices and
 * console address. names(), formKind() and consolePage() draw on the one static table, while
 * models() and baseChoices() keep lists of their own that use the same name spellings. A new
 * provider with a model choice therefore needs both a table row and a branch in models(). Only
 * consolePage() reads outside state, the settings store.
 */
#include "writing/api_providers.h"

#include "base/app_globals.h"
#include "base/json_read.h"
#include "base/settings_store.h"

#include <QJsonObject>

#include <utility>

namespace ApiProviders {

namespace {

struct Provider
{
    QString name;
    FormKind form;
    QString console;
};

// Built on the first call and not changed afterwards, which keeps the pointers find() gives out
// valid.
const QList<Provider> &table()
{
    static const QList<Provider> providers{
        {QStringLiteral("讯飞星火"), FormKind::FourKey, QStringLiteral("https://xinghuo.xfyun.cn/sparkapi")},
        {QStringLiteral("通义千问"), FormKind::ModelList, QStringLiteral("https://bailian.console.aliyun.com/")},
        {QStringLiteral("智谱清言"), FormKind::ModelList, QStringLiteral("https://open.bigmodel.cn/")},
        {QStringLiteral("DeepSeek"), FormKind::ModelList, QStringLiteral("https://platform.deepseek.com/")},
        {QStringLiteral("Kimi"), FormKind::ModelList, QStringLiteral("https://platform.moonshot.cn/console")},
        {QStringLiteral("豆包"), FormKind::ModelList,
         QStringLiteral("https://console.volcengine.com/ark/region:ark+cn-beijing/experience/chat"
                        "?modelId=doubao-seed-1-6-251015")},
        {QStringLiteral("OpenApi"), FormKind::CompatibleEndpoint, QString()},
        {QStringLiteral("百度翻译"), FormKind::Translation, QStringLiteral("https://fanyi-api.baidu.com/")},
    };
    return providers;
}

// Compares names exactly and gives null for an unknown one, so callers must test the result.
const Provider *find(const QString &name)
{
    for (const Provider &provider : table()) {
        if (provider.name == name)
            return &provider;
    }
    return nullptr;
}

// Each pair becomes one object, for example {"id": "qwen-max", "name": "通义千问-Max"}: the id first,
// then the label.
QJsonArray options(std::initializer_list<std::pair<const char16_t *, const char16_t *>> rows)
{
    QJsonArray list;
    for (const auto &[id, label] : rows)
        list.append(QJsonObject{{QStringLiteral("id"), QString::fromUtf16(id)},
                                {QStringLiteral("name"), QString::fromUtf16(label)}});
    return list;
}

} // namespace

const QStringList &names()
{
    // The lambda runs once, on the first call; later calls return the same list, in table order.
    static const QStringList list = [] {
        QStringList out;
        for (const Provider &provider : table())
            out.append(provider.name);
        return out;
    }();
    return list;
}

FormKind formKind(const QString &name)
{
    const Provider *provider = find(name);
    // An unknown name gets ModelList, the same form as DeepSeek or Kimi, rather than an error.
    return provider ? provider->form : FormKind::ModelList;
}

QJsonArray models(const QString &name, const QString &type)
{
    if (name == u"通义千问")
        return options({{u"qwen-max", u"通义千问-Max"},
                        {u"qwen-plus", u"通义千问-Plus"},
                        {u"qwen-turbo", u"通义千问-Turbo"},
                        {u"qwen-long", u"通义千问-Long"}});
    // This test must come before the one by name alone, which would otherwise answer an image
    // account with the glm models.
    if (name == u"智谱清言" && type == u"image")
        return options({{u"cogview-3-plus", u"智谱-cogview-3-plus"},
                        {u"cogview-3", u"智谱-cogview-3"},
                        {u"cogview-3-flash", u"智谱-cogview-3-flash 免费"}});
    if (name == u"智谱清言")
        return options({{u"glm-4-plus", u"智谱-glm-4-plus"},
                        {u"glm-4-0520", u"智谱-glm-4-0520"},
                        {u"glm-4", u"智谱-glm-4"},
                        {u"glm-4-air", u"智谱-glm-4-air"},
                        {u"glm-4-airx", u"智谱-glm-4-airx"},
                        {u"glm-4-long", u"智谱-glm-4-long"},
                        {u"glm-4-flashx", u"智谱-glm-4-flashx"},
                        {u"glm-4-flash", u"智谱-glm-4-flash 免费"}});
    if (name == u"DeepSeek")
        return options({{u"deepseek-chat", u"deepseek-chat"}, {u"deepseek-reasoner", u"deepseek-reasoner"}});
    if (name == u"Kimi")
        return options({{u"moonshot-v1-auto", u"moonshot-v1-auto 自动选择模型"},
                        {u"moonshot-v1-8k", u"moonshot-v1-8k"},
                        {u"moonshot-v1-32k", u"moonshot-v1-32k"},
                        {u"moonshot-v1-128k", u"moonshot-v1-128k"}});
    if (name == u"豆包")
        return options({{u"doubao-seed-1-6-251015", u"doubao-seed-1-6-251015"}});
    // OpenApi, whose MODEL is typed rather than chosen, ends here, as do names without a list.
    return {};
}

QJsonArray baseChoices()
{
    return options({{u"OpenAi", u"OpenAi"},
                    {u"智谱清言", u"智谱清言"},
                    {u"DeepSeek", u"DeepSeek"},
                    {u"通义千问", u"通义千问"},
                    {u"Kimi", u"Kimi"}});
}

QString consolePage(const QString &name)
{
    const Provider *provider = find(name);
    // A provider without a built-in address, such as OpenApi, ends here, before the settings are
    // looked at.
    if (!provider || provider->console.isEmpty())
        return {};
    if (SettingsStore *store = globals().settings) {
        // The setting is one JSON object from provider name to address. An entry of only spaces,
        // as in {"Kimi": "  "}, trims to nothing and leaves the built-in address in force.
        const QJsonObject own = JsonText::object(store->getString(consolePagesKey).value_or(QString()));
        const QString address = JsonRead::text(own.value(name)).trimmed();
        if (!address.isEmpty())
            return address;
    }
    return provider->console;
}

} // namespace ApiProviders

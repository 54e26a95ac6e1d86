// The rules of the AI writing screens without a window: the provider and model tables, the
// account forms, what the account cards show, the writing instruction set and its language and
// model choice, and the fields the account requests send.
#include "base/app_globals.h"
#include "base/json_read.h"
#include "base/settings_store.h"
#include "support/fake_backend.h"
#include "support/test_environment.h"
#include "writing/api_account_card_state.h"
#include "writing/api_account_form.h"
#include "writing/api_account_requests.h"
#include "writing/api_providers.h"
#include "writing/gpt_choice.h"
#include "writing/writing_instructions.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {
// A column of the current data row, read inside an expression.
template <typename T> T column(const char *name)
{
    // qData returns an untyped pointer to the cell, along with a check of the type id. T must
    // therefore be exactly the type given to addColumn: a qint64 column cannot be read as int.
    return *static_cast<T *>(QTest::qData(name, QMetaType::fromType<T>().id()));
}

using Kind = ApiProviders::FormKind;
using Section = ApiAccountCardState::Section;
using Card = ApiAccountCardState::Kind;

// Runs an event loop until the coroutine has finished and hands back its result, so a test can
// call the request functions one after the other like plain functions.
template <typename T> T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// Takes the id of each entry in order, so a comparison also fixes the order in which choices are
// offered. It serves the model tables and the base choices alike.
QStringList modelIds(const QJsonArray &models)
{
    QStringList ids;
    for (const QJsonValue &model : models)
        ids.append(model.toObject().value("id").toString());
    return ids;
}

// Keeps the order of the rows, so comparing the labels checks the layout of the form from top to
// bottom.
QStringList labels(const QList<ApiAccountForm::Field> &fields)
{
    QStringList out;
    for (const ApiAccountForm::Field &field : fields)
        out.append(field.label);
    return out;
}

// The status is fixed at 1. A card that still comes out as not configured must therefore have been
// judged by its api values and not by the status.
QJsonObject account(const QString &name, const QString &type, const QJsonObject &api, const QString &alias = {})
{
    return QJsonObject{{"id", 3}, {"name", name}, {"type", type}, {"alias", alias}, {"status", 1}, {"api", api}};
}

// Ids count from 10, so they cannot be mistaken for list positions: the first language is 10 and
// the second 11.
QJsonArray languageList(const QStringList &names)
{
    QJsonArray list;
    for (int i = 0; i < names.size(); ++i)
        list.append(QJsonObject{{"id", 10 + i}, {"name", names.at(i)}});
    return list;
}
} // namespace

// Lets these enums travel through data columns as QVariant-style values. The macro has to stand at
// global scope, outside the unnamed namespace above.
Q_DECLARE_METATYPE(ApiProviders::FormKind)
Q_DECLARE_METATYPE(ApiAccountCardState::Section)
Q_DECLARE_METATYPE(ApiAccountCardState::Kind)

class TestWritingRules final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void providers_data();
    void providers();
    void consolePageSetting();
    void formRows_data();
    void formRows();
    void workingCopyAndStore();
    void deleteOffer_data();
    void deleteOffer();
    void cards_data();
    void cards();
    void masking_data();
    void masking();
    void scriptBoxes_data();
    void scriptBoxes();
    void languages();
    void modelChoice_data();
    void modelChoice();
    void rememberedModelKeepsIdAndName();
    void accountRequests();

private:
    // Rebuilt for each test and data row, so a setting written by one is gone for the next.
    std::unique_ptr<TestEnvironment> m_environment;
};

// The rules read their settings through globals(), so the store must be open before a test starts.
// Several tests begin by checking what comes back when nothing is stored, which needs a fresh
// environment.
void TestWritingRules::init()
{
    m_environment = std::make_unique<TestEnvironment>();
    m_environment->openSettings();
}

void TestWritingRules::cleanup()
{
    m_environment.reset();
}

// Each row gives a provider name and an account type with the form, the models and whether a
// console page is expected. The name decides the form and the page; the model list needs the type
// as well.
void TestWritingRules::providers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<Kind>("form");
    QTest::addColumn<QStringList>("models");
    QTest::addColumn<bool>("hasConsole");

    const QStringList glm{"glm-4-plus", "glm-4-0520", "glm-4", "glm-4-air", "glm-4-airx", "glm-4-long", "glm-4-flashx",
                          "glm-4-flash"};
    QTest::newRow("spark") << "讯飞星火" << "text" << Kind::FourKey << QStringList() << true;
    QTest::newRow("qwen") << "通义千问" << "text" << Kind::ModelList
                          << QStringList{"qwen-max", "qwen-plus", "qwen-turbo", "qwen-long"} << true;
    QTest::newRow("glm text") << "智谱清言" << "text" << Kind::ModelList << glm << true;
    // Same provider as the row above but type image: the form stays the same and the list of
    // models changes.
    QTest::newRow("glm image") << "智谱清言" << "image" << Kind::ModelList
                               << QStringList{"cogview-3-plus", "cogview-3", "cogview-3-flash"} << true;
    QTest::newRow("deepseek") << "DeepSeek" << "text" << Kind::ModelList
                              << QStringList{"deepseek-chat", "deepseek-reasoner"} << true;
    QTest::newRow("kimi") << "Kimi" << "text" << Kind::ModelList
                          << QStringList{"moonshot-v1-auto", "moonshot-v1-8k", "moonshot-v1-32k", "moonshot-v1-128k"}
                          << true;
    QTest::newRow("doubao") << "豆包" << "web" << Kind::ModelList << QStringList{"doubao-seed-1-6-251015"} << true;
    // A compatible endpoint has no fixed models and no console page, since its address is entered
    // in the form.
    QTest::newRow("openapi") << "OpenApi" << "text" << Kind::CompatibleEndpoint << QStringList() << false;
    QTest::newRow("baidu") << "百度翻译" << "trans" << Kind::Translation << QStringList() << true;
    // Names are matched exactly, letter case included. A name that does not match falls back to
    // the model list form with no models and no page, as the unknown and the empty name do.
    QTest::newRow("letter case") << "deepseek" << "text" << Kind::ModelList << QStringList() << false;
    QTest::newRow("unknown") << "有道翻译" << "trans" << Kind::ModelList << QStringList() << false;
    QTest::newRow("no name") << "" << "" << Kind::ModelList << QStringList() << false;
}

void TestWritingRules::providers()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    QCOMPARE(ApiProviders::formKind(name), column<Kind>("form"));
    QCOMPARE(modelIds(ApiProviders::models(name, type)), column<QStringList>("models"));
    const QString page = ApiProviders::consolePage(name);
    // The table stores whether a page exists, not its address, so an address can change without
    // touching the rows. A page that exists must use https.
    QCOMPARE(!page.isEmpty(), column<bool>("hasConsole"));
    if (!page.isEmpty())
        QVERIFY(page.startsWith("https://"));
}

// A setting can replace the built-in console pages provider by provider. Providers it does not
// mention keep their own page, and text that is not JSON is ignored as a whole.
void TestWritingRules::consolePageSetting()
{
    // Read before the setting is written, because it is what the last part of the test expects to
    // get back.
    const QString builtIn = ApiProviders::consolePage("Kimi");
    globals().settings->setString(ApiProviders::consolePagesKey,
                                  R"({"Kimi":"https://kimi.example.com/keys","OpenApi":"https://x.example.com"})");
    QCOMPARE(ApiProviders::consolePage("Kimi"), QStringLiteral("https://kimi.example.com/keys"));
    QCOMPARE(ApiProviders::consolePage("DeepSeek").isEmpty(), false);
    // A provider without a page gets none from the setting either.
    QVERIFY(ApiProviders::consolePage("OpenApi").isEmpty());
    globals().settings->setString(ApiProviders::consolePagesKey, "not json");
    QCOMPARE(ApiProviders::consolePage("Kimi"), builtIn);
    // The base choices use provider names as their ids, which is why modelIds() can read them.
    QCOMPARE(modelIds(ApiProviders::baseChoices()), (QStringList{"OpenAi", "智谱清言", "DeepSeek", "通义千问", "Kimi"}));
}

// The rows depend on the form kind, and for a compatible endpoint also on which keys its api map
// holds.
void TestWritingRules::formRows_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QJsonObject>("api");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<int>("height");

    QTest::newRow("four keys") << Kind::FourKey << QJsonObject() << QStringList{"APPID", "APISecret", "APIKey", "APIUrl", "别名"}
                               << 360;
    QTest::newRow("translation") << Kind::Translation << QJsonObject() << QStringList{"APPID", "密钥"} << 190;
    QTest::newRow("model list") << Kind::ModelList << QJsonObject() << QStringList{"API_KEY", "MODEL", "别名"} << 220;
    // With neither an address nor a thread count in the map, the form stays at four rows.
    QTest::newRow("endpoint, bare") << Kind::CompatibleEndpoint << QJsonObject{{"BASE", "OpenAi"}}
                                    << QStringList{"BASE", "API_KEY", "MODEL", "别名"} << 320;
    // The keys matter by being present: an empty BASE_URL still brings the POST_URL row, and
    // THREAD brings 并发数. Six rows keep the height of 320, because the height follows from the kind
    // alone.
    QTest::newRow("endpoint, address and threads")
        << Kind::CompatibleEndpoint << QJsonObject{{"BASE_URL", ""}, {"THREAD", "3"}}
        << QStringList{"BASE", "API_KEY", "MODEL", "POST_URL", "并发数", "别名"} << 320;
}

void TestWritingRules::formRows()
{
    QFETCH(Kind, kind);
    const QList<ApiAccountForm::Field> fields = ApiAccountForm::fields(kind, column<QJsonObject>("api"));
    QCOMPARE(labels(fields), column<QStringList>("labels"));
    QCOMPARE(ApiAccountForm::formHeight(kind), column<int>("height"));
    for (const ApiAccountForm::Field &field : fields) {
        // Keys and secrets are masked; an empty text is refused exactly where a message is set.
        const bool secret = field.key == u"API_KEY" || field.key == u"APISecret" || field.key == u"APIKey";
        QCOMPARE(field.secret, secret);
        // An optional field is one with an empty message, so its empty text passes; a required one
        // names its own refusal.
        QCOMPARE(ApiAccountForm::refusal(field, "").has_value(), !field.emptyMessage.isEmpty());
        // The refusal looks at the raw text, so two blanks pass for each field, required or not.
        QVERIFY(!ApiAccountForm::refusal(field, "  ").has_value());
    }
}

// Follows one account through the form: the working copy, the texts the boxes open with, and what
// is written back. The given account stays as it was throughout.
void TestWritingRules::workingCopyAndStore()
{
    // An api sent as JSON text is read into a map; add mode starts a new account of the provider.
    const QJsonObject given{{"id", 5}, {"name", "通义千问"}, {"type", "text"}, {"alias", "老"}, {"status", 1},
                            {"api", R"({"API_KEY":"sk-1","MODEL":"qwen-max"})"}};
    // Add mode resets the id to 0 and clears the alias, so that saving creates a new account, but
    // the provider's api values stay readable in the copy.
    QJsonObject copy = ApiAccountForm::workingCopy(given, true);
    QCOMPARE(copy.value("id").toInt(), 0);
    QCOMPARE(copy.value("alias").toString(), QString());
    QCOMPARE(ApiAccountForm::api(copy).value("MODEL").toString(), QStringLiteral("qwen-max"));
    const QList<ApiAccountForm::Field> fields = ApiAccountForm::fields(Kind::ModelList, {});
    // The copy still holds the old key, yet in add mode the box opens empty. The same field in
    // edit mode opens with the stored key.
    QCOMPARE(ApiAccountForm::initialText(copy, fields.at(0), true), QString());
    QCOMPARE(ApiAccountForm::initialText(copy, fields.at(0), false), QStringLiteral("sk-1"));

    QJsonObject edit = ApiAccountForm::workingCopy(given, false);
    QCOMPARE(edit.value("id").toInt(), 5);
    // Blanks around a value are cut off before it is stored.
    ApiAccountForm::store(edit, fields.at(0), "  sk-2 ");
    // Field 2 is the alias. An empty text leaves the stored alias as it was, while blanks, tried
    // further down, are trimmed to nothing and do clear it.
    ApiAccountForm::store(edit, fields.at(2), "");
    QCOMPARE(ApiAccountForm::api(edit).value("API_KEY").toString(), QStringLiteral("sk-2"));
    QCOMPARE(edit.value("alias").toString(), QStringLiteral("老"));
    ApiAccountForm::store(edit, fields.at(2), "   ");
    QCOMPARE(edit.value("alias").toString(), QString());
    // The api is still the original JSON text: parsing and storing happened in the copies.
    QCOMPARE(given.value("api").toString(), QStringLiteral(R"({"API_KEY":"sk-1","MODEL":"qwen-max"})"));
    QCOMPARE(ApiAccountForm::title("通义千问", false), QStringLiteral("设置 通义千问 接口"));
    QCOMPARE(ApiAccountForm::title("通义千问", true), QStringLiteral("新增 通义千问API"));
}

// Deleting is offered when an existing account is edited, for two of the four form kinds. The rows
// vary one condition at a time around the first.
void TestWritingRules::deleteOffer_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("addMode");
    QTest::addColumn<bool>("allowDelete");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("offers");

    QTest::newRow("model list, configured") << Kind::ModelList << false << true << 1 << true;
    // A status of -1 counts like 1 here; it is 0 that withholds the offer from a model list
    // account.
    QTest::newRow("model list, refused") << Kind::ModelList << false << true << -1 << true;
    QTest::newRow("model list, unconfigured") << Kind::ModelList << false << true << 0 << false;
    QTest::newRow("model list, not deletable") << Kind::ModelList << false << false << 1 << false;
    QTest::newRow("model list, adding") << Kind::ModelList << true << true << 1 << false;
    // For a compatible endpoint allowDelete has no effect, but add mode still rules the offer out,
    // as the next row shows.
    QTest::newRow("endpoint, not deletable flag ignored") << Kind::CompatibleEndpoint << false << false << 1 << true;
    QTest::newRow("endpoint, adding") << Kind::CompatibleEndpoint << true << true << 1 << false;
    QTest::newRow("four keys") << Kind::FourKey << false << true << 1 << false;
    QTest::newRow("translation") << Kind::Translation << false << true << 1 << false;
}

void TestWritingRules::deleteOffer()
{
    QCOMPARE(ApiAccountForm::offersDelete(column<Kind>("kind"), column<bool>("addMode"), column<bool>("allowDelete"),
                                          column<int>("status")),
             column<bool>("offers"));
}

// Provider and type together decide the section and the kind of card, and the api values fill its
// two lines. Widths are 370 for the text and image cards and 380 for translation.
void TestWritingRules::cards_data()
{
    QTest::addColumn<QJsonObject>("account");
    QTest::addColumn<Section>("section");
    QTest::addColumn<Card>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("secondLine");
    QTest::addColumn<bool>("configured");
    QTest::addColumn<int>("width");

    // The key is 15 characters long, one short of the length from which parts of it are shown, so
    // cards with it display stars alone.
    const QJsonObject key{{"API_KEY", "sk-abcdefghijkl"}, {"MODEL", "qwen-max"}};
    QTest::newRow("key card with alias")
        << account("通义千问", "text", key, "主") << Section::Text << Card::Key << "通义千问 - 主"
        << "API_KEY: ********" << "MODEL: qwen-max" << true << 370;
    // Without a key the line keeps its label with nothing after it, and the card is not configured
    // even though account() gives status 1.
    QTest::newRow("key card, no key") << account("Kimi", "text", {{"MODEL", "moonshot-v1-8k"}}) << Section::Text
                                      << Card::Key << "Kimi" << "API_KEY: " << "MODEL: moonshot-v1-8k" << false << 370;
    QTest::newRow("endpoint") << account("OpenApi", "text", {{"API_KEY", "short"}, {"MODEL", "gpt"}}) << Section::Text
                              << Card::Key << "OpenApi" << "API_KEY: ********" << "MODEL: gpt" << true << 370;
    // This kind of card goes by the APPID: one with an APPID and no keys is configured, while the
    // next row, with an APIKey but no APPID, is not.
    QTest::newRow("four keys") << account("讯飞星火", "text", {{"APPID", "app-1"}, {"APIUrl", "wss://x"}}, "甲")
                               << Section::Text << Card::FourKey << "讯飞星火 - 甲" << "APPID: app-1"
                               << "APIUrl: wss://x" << true << 370;
    QTest::newRow("four keys, no id") << account("讯飞星火", "text", {{"APIKey", "k"}}) << Section::Text
                                      << Card::FourKey << "讯飞星火" << "APPID: " << "APIUrl: " << false << 370;
    QTest::newRow("image") << account("智谱清言", "image", {{"API_KEY", "k1234567890"}, {"MODEL", "cogview-3"}})
                           << Section::Image << Card::Key << "智谱清言" << "API_KEY: ********"
                           << "MODEL: cogview-3" << true << 370;
    // The title is the bare provider name, although the account has the alias 备用; translation
    // cards leave the alias out.
    QTest::newRow("translation, alias not shown")
        << account("百度翻译", "trans", {{"APPID", "2024"}, {"APISecret", "secret-value"}}, "备用")
        << Section::Translation << Card::Translation << "百度翻译" << "APPID: 2024" << "密钥: ********" << true
        << 380;
    // The key has 19 characters, enough to show its first three and last four, dk- and cdef,
    // around the stars.
    QTest::newRow("translation by key") << account("DeepL", "trans", {{"API_KEY", "dk-0123456789abcdef"}, {"MODEL", ""}})
                                        << Section::Translation << Card::Translation << "DeepL"
                                        << "API_KEY: dk-********cdef" << "MODEL: " << true << 380;
    // For a translation provider that works by key, an APPID does not count, so the card is not
    // configured.
    QTest::newRow("translation by key, no key") << account("DeepL", "trans", {{"APPID", "1"}}) << Section::Translation
                                                << Card::Translation << "DeepL" << "API_KEY: " << "MODEL: " << false
                                                << 380;
    QTest::newRow("text image account") << account("智谱清言", "text", key) << Section::Text << Card::Key << "智谱清言"
                                        << "API_KEY: ********" << "MODEL: qwen-max" << true << 370;
    // Accounts of type web get no card, and neither does 豆包 as a text account, as the next row
    // shows.
    QTest::newRow("web account") << account("豆包", "web", key) << Section::None << Card::None << "" << "" << ""
                                 << false << 370;
    QTest::newRow("doubao text") << account("豆包", "text", key) << Section::None << Card::None << "" << "" << ""
                                 << false << 370;
    // 智谱清言 has an image card above, but an image account of 通义千问 belongs to no section.
    QTest::newRow("image of another") << account("通义千问", "image", key) << Section::None << Card::None << "" << ""
                                      << "" << false << 370;
}

void TestWritingRules::cards()
{
    const ApiAccountCardState state = ApiAccountCardState::of(column<QJsonObject>("account"));
    QCOMPARE(state.section, column<Section>("section"));
    QCOMPARE(state.kind, column<Card>("kind"));
    QCOMPARE(state.title, column<QString>("title"));
    QCOMPARE(state.firstLine, column<QString>("firstLine"));
    QCOMPARE(state.secondLine, column<QString>("secondLine"));
    QCOMPARE(state.configured, column<bool>("configured"));
    // Accounts without a card have no meaningful width, so the 370 in their rows is just a filler
    // for the column.
    if (state.kind != Card::None)
        QCOMPARE(state.width, column<int>("width"));
}

// Up to 15 characters a value is replaced by eight stars, whatever its length, so the stars do not
// tell how long it is. From 16 on the first three and the last four characters stay readable.
void TestWritingRules::masking_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    // An empty value stays empty instead of turning into stars, so a card can show that there is
    // no key.
    QTest::newRow("empty") << "" << "";
    QTest::newRow("one") << "a" << "********";
    QTest::newRow("seven") << "abcdefg" << "********";
    QTest::newRow("eight") << "abcdefgh" << "********";
    QTest::newRow("fifteen") << "abcdefghijklmno" << "********";
    // The shortest value with readable ends: of 16 characters, abc and mnop remain and the nine
    // between them become eight stars.
    QTest::newRow("sixteen") << "abcdefghijklmnop" << "abc********mnop";
    QTest::newRow("long") << "sk-0123456789abcdef0123456789" << "sk-********6789";
    // Ten characters, though 30 bytes in UTF-8. The length is counted in characters, so this one
    // is still hidden whole; the next row has exactly 16 and shows its ends.
    QTest::newRow("wide characters") << "密钥密钥密钥密钥密钥" << "********";
    QTest::newRow("wide characters, long") << "密钥一二三四五六七八九十甲乙丙丁" << "密钥一********甲乙丙丁";
}

void TestWritingRules::masking()
{
    QCOMPARE(ApiAccountCardState::masked(column<QString>("value")), column<QString>("shown"));
}

// Rows for the number boxes. Where the text is no number the value column holds 0 just to fill the
// row, and the test does not read it.
void TestWritingRules::scriptBoxes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("number");
    QTest::addColumn<qint64>("value");
    // An empty box means 0, but a box with nothing but blanks is refused, so the check for empty
    // must come before any trimming.
    QTest::newRow("empty is zero") << "" << true << qint64(0);
    QTest::newRow("digits") << "12" << true << qint64(12);
    QTest::newRow("blanks and sign") << " +7 " << true << qint64(7);
    // The parser accepts a sign, so the result can be below zero; it sets no lower limit itself.
    QTest::newRow("negative") << "-3" << true << qint64(-3);
    QTest::newRow("digit and letter") << "3a" << false << qint64(0);
    QTest::newRow("blanks only") << "  " << false << qint64(0);
    QTest::newRow("decimal") << "2.5" << false << qint64(0);
    // The full-width ３ is a digit in Unicode but is refused: ASCII digits alone count.
    QTest::newRow("full-width digits") << "３" << false << qint64(0);
}

// The part after the number check does not depend on the row and simply runs again with each one.
void TestWritingRules::scriptBoxes()
{
    const std::optional<qint64> number = WritingInstructions::wholeNumber(column<QString>("text"));
    QCOMPARE(number.has_value(), column<bool>("number"));
    if (number)
        QCOMPARE(*number, column<qint64>("value"));

    // An empty text gives an empty list, not a list with one empty command.
    QCOMPARE(WritingInstructions::commandList(""), QJsonArray());
    QCOMPARE(WritingInstructions::commandList("一\n\n三"), (QJsonArray{"一", "", "三"}));
    // A line break at the end starts another, empty command, so splitting and joining give back
    // the same text.
    QCOMPARE(WritingInstructions::commandList("末尾\n"), (QJsonArray{"末尾", ""}));
    QCOMPARE(WritingInstructions::commandText(QJsonArray{"一", "", "三"}), QStringLiteral("一\n\n三"));
    // QJsonObject writes its keys in sorted order, which makes the compact text stable enough to
    // compare. The default set has no role or style.
    QCOMPARE(QJsonDocument(WritingInstructions::defaultScript()).toJson(QJsonDocument::Compact),
             QByteArray(R"({"command":[],"language":"英语","mode":"02","section":0,"section_words":0,"words":0})"));
}

// Works on one state from start to end, so each step builds on the list and language left by the
// one before.
void TestWritingRules::languages()
{
    WritingInstructions state;
    QCOMPARE(WritingInstructions::storedScript(), WritingInstructions::defaultScript());
    // Valid JSON that is not an object is treated like nothing stored, and the default set is
    // used.
    globals().settings->setString(WritingInstructions::settingsKey, "[1,2]");
    QCOMPARE(WritingInstructions::storedScript(), WritingInstructions::defaultScript());

    // The set's language stays only when the model writes it.
    state.applyLanguages(languageList({"中文", "英语"}));
    QCOMPARE(state.language(), QStringLiteral("英语"));
    // 英语 is second in a list that starts at 10, hence 11. The id comes from matching the set's
    // language name against the list.
    QCOMPARE(state.languageId(), qint64(11));
    state.applyLanguages(languageList({"中文"}));
    // The language is removed from the set itself, not just from the choice, so its hint has
    // nothing to name.
    QCOMPARE(state.language(), QString());
    QCOMPARE(state.languageId(), qint64(0));
    QCOMPARE(state.languageHint(), QStringLiteral("指定语种 "));
    state.chooseLanguage("10");
    QCOMPARE(state.language(), QStringLiteral("中文"));
    // An id that is not in the list is ignored, and the earlier choice of 10 remains.
    state.chooseLanguage("99");
    QCOMPARE(state.languageId(), qint64(10));

    // A restored set whose language the list lacks chooses none, and the hint names it.
    QJsonObject restored = WritingInstructions::defaultScript();
    restored.insert("language", "日语");
    // Restoring changes the set but not the languages on offer, which are still 中文 alone from the
    // last list applied.
    state.restore(restored);
    QCOMPARE(state.languageId(), qint64(0));
    QCOMPARE(state.languageHint(), QStringLiteral("指定语种 日语"));
    restored.insert("language", "中文");
    state.restore(restored);
    // The same list now contains the restored language, so the name finds its id again.
    QCOMPARE(state.languageId(), qint64(10));
}

// An account is chosen when it is in the list and its status is usable. Otherwise the id is 0 and
// the language query is empty, whether it is unconfigured, gone or was not remembered at all.
void TestWritingRules::modelChoice_data()
{
    QTest::addColumn<qint64>("lookFor");
    QTest::addColumn<bool>("choosesAccount");
    QTest::addColumn<qint64>("chosen");
    QTest::addColumn<QString>("query");

    QTest::newRow("remembered, usable") << qint64(2) << false << qint64(2) << "通义千问";
    QTest::newRow("matched account itself") << qint64(2) << true << qint64(2) << "通义千问";
    QTest::newRow("not configured") << qint64(3) << false << qint64(0) << "";
    QTest::newRow("gone") << qint64(9) << false << qint64(0) << "";
    QTest::newRow("nothing remembered") << qint64(0) << false << qint64(0) << "";
}

void TestWritingRules::modelChoice()
{
    const QJsonArray accounts{QJsonObject{{"id", 2}, {"name", "通义千问"}, {"alias", "主"}, {"status", 1}},
                              QJsonObject{{"id", 3}, {"name", "Kimi"}, {"alias", ""}, {"status", 0}}};
    QFETCH(bool, choosesAccount);
    WritingInstructions state;
    // Holds just an id and a name, as the setting does, which lets the last check tell it apart
    // from the account in the list.
    const QJsonObject remembered{{"id", 2}, {"name", "通义千问"}};
    state.setAccounts(accounts, column<qint64>("lookFor"), choosesAccount, remembered);
    // The prompt entry comes first, followed by the two accounts.
    QCOMPARE(state.choices().size(), 3);
    QCOMPARE(state.choices().at(0).toObject().value("name").toString(), QStringLiteral("请选择GPT模型"));
    QCOMPARE(state.choices().at(1).toObject().value("title").toString(), QStringLiteral("通义千问 - 主"));
    // An empty alias adds neither the dash nor a blank to the title.
    QCOMPARE(state.choices().at(2).toObject().value("title").toString(), QStringLiteral("Kimi"));
    QFETCH(qint64, chosen);
    QCOMPARE(state.chosenModelId(), chosen);
    QCOMPARE(state.languageQuery(), column<QString>("query"));
    // The status is in the listed account but not in the remembered object. Its presence shows
    // which of the two became the chosen model: the account with choosesAccount, the remembered
    // one without.
    if (chosen > 0)
        QCOMPARE(state.chosenModel().contains("status"), choosesAccount);
}

// The remembered model is reduced to id and name both when it is written and when it is read.
void TestWritingRules::rememberedModelKeepsIdAndName()
{
    // With nothing stored, the answer is the prompt entry with id 0, so callers get an object they
    // can show in any case.
    QCOMPARE(GptChoice::remembered(), (QJsonObject{{"id", 0}, {"name", "请选择GPT模型"}}));
    // The api values, with the key in them, must not reach the settings; alias and status are
    // dropped too.
    GptChoice::remember(QJsonObject{{"id", 4}, {"name", "通义千问"}, {"alias", "主"}, {"status", 1},
                                    {"api", QJsonObject{{"API_KEY", "sk-secret"}}}});
    QCOMPARE(globals().settings->getString(GptChoice::settingsKey).value_or(QString()),
             QStringLiteral(R"({"id":4,"name":"通义千问"})"));
    // An id stored as text is read as a number, 7 here, and fields beyond id and name are left out
    // of the result.
    globals().settings->setString(GptChoice::settingsKey, R"({"id":"7","name":"Kimi","api":{"API_KEY":"x"}})");
    QCOMPARE(GptChoice::remembered(), (QJsonObject{{"id", 7}, {"name", "Kimi"}}));
    globals().settings->setString(GptChoice::settingsKey, "oops");
    QCOMPARE(GptChoice::idOf(GptChoice::remembered()), qint64(0));
}

// Checks the exact fields of the account requests, in the order in which they are sent.
void TestWritingRules::accountRequests()
{
    FakeBackend fake;
    // Has to come before the first request, so that the calls below reach the fake.
    fake.useAsBackend();
    wait(searchApiAccounts());
    // Called without id and alias: the request then carries id 0, which stands for a new account,
    // and an empty alias.
    wait(saveApiAccount("百度翻译", "trans", QJsonObject{{"APPID", "1"}, {"APISecret", "s"}}));
    // Each call is waited for before the next begins, so the recorded order is the order written
    // here.
    wait(saveApiAccount("Kimi", "text", QJsonObject{{"API_KEY", "k"}}, 12, "别"));
    wait(deleteApiAccount(12));
    QStringList lines;
    for (const ReceivedRequest &request : fake.requests()) {
        QStringList fields = request.fieldLines();
        // The access token goes out with the requests but is not what this test is about, so its
        // line is taken out before comparing.
        fields.removeIf([](const QString &line) { return line.startsWith("access_token="); });
        lines.append(fields.join('&'));
    }
    // The api map travels as compact JSON with sorted keys, so APISecret comes before APPID
    // although the call names them the other way round. The sort field is sent even though it is
    // empty.
    QCOMPARE(lines, (QStringList{
                        "method=api.account.search&type=",
                        R"(method=api.account.save&id=0&name=百度翻译&type=trans&alias=&sort=&api={"APISecret":"s","APPID":"1"})",
                        R"(method=api.account.save&id=12&name=Kimi&type=text&alias=别&sort=&api={"API_KEY":"k"})",
                        "method=api.account.delete&id=12",
                    }));
}

// These tests need an event loop for the coroutines but no widgets, so a QCoreApplication is
// enough and no display is required.
QTEST_GUILESS_MAIN(TestWritingRules)
#include "tst_writing_rules.moc"

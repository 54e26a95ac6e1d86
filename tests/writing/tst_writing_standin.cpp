// The stand-in back-end's writing area as the writing screens meet it: the seeded accounts, a
// save that recomputes the status, deletes (refused for an unconfigured account), the
// languages of a model and of a translation interface, and the history of instruction sets.
#include "base/json_read.h"
#include "support/standin_fixture.h"
#include "writing/api_account_requests.h"
#include "writing/writing_requests.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QTest>

namespace {
// Runs the event loop until the task has finished and returns its result, so each test reads as a
// plain sequence of requests. The task is moved because a QCoro task cannot be copied.
template <typename T> T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// Keeps the order of the list, so a comparison checks the sequence as well as the content. The
// type is part of each entry because one name can occur twice, as 智谱清言 does with text and image.
QStringList namesAndTypes(const QJsonArray &accounts)
{
    QStringList out;
    for (const QJsonValue &value : accounts)
        out.append(value.toObject().value("name").toString() + "/" + value.toObject().value("type").toString());
    return out;
}

// Returns the first account matching both name and type. Without a match the object is empty, and
// its id and status then both read as 0.
QJsonObject withName(const QJsonArray &accounts, const QString &name, const QString &type = "text")
{
    for (const QJsonValue &value : accounts) {
        if (value.toObject().value("name").toString() == name && value.toObject().value("type").toString() == type)
            return value.toObject();
    }
    return {};
}
} // namespace

class TestWritingStandin final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void seededAccounts();
    void saveRecomputesStatus();
    void deletes();
    void languages();
    void scriptHistory();

private:
    // Replaced around each test function, so accounts and scripts saved by one test never reach
    // the next.
    std::unique_ptr<StandinFixture> m_standin;
};

// Qt Test calls this before each test function and skips that function if the check here fails.
void TestWritingStandin::init()
{
    m_standin = std::make_unique<StandinFixture>();
    QVERIFY(m_standin->start());
}

void TestWritingStandin::cleanup()
{
    // Destroys the old back-end before init() constructs the next one; assignment alone would have
    // the two overlap.
    m_standin.reset();
}

void TestWritingStandin::seededAccounts()
{
    const BackendReply all = wait(searchApiAccounts());
    QCOMPARE(all.code(), 0);
    QCOMPARE(namesAndTypes(all.records("account_list")),
             (QStringList{"讯飞星火/text", "通义千问/text", "智谱清言/text", "智谱清言/image", "DeepSeek/text", "Kimi/text",
                          "OpenApi/text", "百度翻译/trans", "豆包/web"}));
    // The three seeded status values matter to the other tests: DeepSeek has -1, Kimi 0 and the
    // web account 1.
    QCOMPARE(withName(all.records("account_list"), "DeepSeek").value("status").toInt(), -1);
    const QJsonArray web = wait(searchApiAccounts("web")).records("account_list");
    QCOMPARE(web.size(), 1);
    QCOMPARE(web.first().toObject().value("status").toInt(), 1);
    QCOMPARE(namesAndTypes(wait(searchApiAccounts("trans")).records("account_list")), (QStringList{"百度翻译/trans"}));
    QCOMPARE(wait(searchApiAccounts("image")).records("account_list").size(), 1);
}

void TestWritingStandin::saveRecomputesStatus()
{
    const QJsonObject kimi = withName(wait(searchApiAccounts("text")).records("account_list"), "Kimi");
    QCOMPARE(kimi.value("status").toInt(), 0);
    const qint64 id = kimi.value("id").toInteger();
    // The status is not sent; the reply carries the computed one. Filling in key and model takes
    // Kimi from 0 to 1, and the key comes back without its surrounding spaces.
    BackendReply reply = wait(saveApiAccount("Kimi", "text", QJsonObject{{"API_KEY", " sk-kimi "}, {"MODEL", "moonshot-v1-8k"}}, id, "工作"));
    QCOMPARE(reply.code(), 0);
    QCOMPARE(reply.object("account").value("status").toInt(), 1);
    QCOMPARE(reply.object("account").value("alias").toString(), QStringLiteral("工作"));
    QCOMPARE(JsonText::object(reply.object("account").value("api")).value("API_KEY").toString(), QStringLiteral("sk-kimi"));
    // Saving the same id with an empty key takes the status back from 1 to 0.
    reply = wait(saveApiAccount("Kimi", "text", QJsonObject{{"API_KEY", ""}}, id));
    QCOMPARE(reply.object("account").value("status").toInt(), 0);

    // A new account of the provider; an OpenApi endpoint needs every field it holds.
    reply = wait(saveApiAccount("OpenApi", "text",
                                QJsonObject{{"BASE", "OpenAi"}, {"API_KEY", "k"}, {"MODEL", "m"}, {"BASE_URL", ""}}));
    QCOMPARE(reply.code(), 0);
    // The seed holds nine accounts, and the new one must get an id above 9. Its empty BASE_URL
    // does not stop the save but keeps the status at 0.
    QVERIFY(reply.object("account").value("id").toInteger() > 9);
    QCOMPARE(reply.object("account").value("status").toInt(), 0);
    // Nine seeded plus one new: the two Kimi saves passed an id and so updated their account in
    // place.
    QCOMPARE(wait(searchApiAccounts()).records("account_list").size(), 10);
    // An unknown id is an error and does not create an account.
    QCOMPARE(wait(saveApiAccount("Kimi", "text", {}, 999)).code(), -1);
}

void TestWritingStandin::deletes()
{
    const QJsonArray accounts = wait(searchApiAccounts()).records("account_list");
    const qint64 unconfigured = withName(accounts, "Kimi").value("id").toInteger();
    // Status -1 does not block a delete; status 0, as with Kimi above, does.
    const qint64 refused = withName(accounts, "DeepSeek").value("id").toInteger();
    const BackendReply kept = wait(deleteApiAccount(unconfigured));
    QCOMPARE(kept.code(), -1);
    QVERIFY(!kept.msg().isEmpty());
    QCOMPARE(wait(deleteApiAccount(refused)).code(), 0);
    // The account is already gone, so repeating the delete fails.
    QCOMPARE(wait(deleteApiAccount(refused)).code(), -1);
    // Nine less DeepSeek; the refused delete left Kimi in the list.
    QCOMPARE(wait(searchApiAccounts()).records("account_list").size(), 8);
}

void TestWritingStandin::languages()
{
    QVERIFY(wait(searchLanguages("")).records("lan_list").size() > 2);
    const QJsonArray deepSeek = wait(searchLanguages("DeepSeek")).records("lan_list");
    QCOMPARE(deepSeek.size(), 2);
    // Language ids of a model are numbers, while those of a translation interface are strings such
    // as "auto".
    QVERIFY(deepSeek.first().toObject().value("id").isDouble());
    const QJsonArray from = wait(searchTranslationLanguages("百度翻译", true)).records("lan_list");
    const QJsonArray to = wait(searchTranslationLanguages("百度翻译", false)).records("lan_list");
    QCOMPARE(from.first().toObject().value("id").toString(), QStringLiteral("auto"));
    // The target list is one entry shorter than the source list, which starts with "auto".
    QCOMPARE(to.size(), from.size() - 1);
    const BackendReply other = wait(searchTranslationLanguages("有道翻译", true));
    // For an interface outside the seeded accounts the key itself is absent, which differs from an
    // empty list.
    QVERIFY(!other.contains("lan_list"));
}

void TestWritingStandin::scriptHistory()
{
    const QString first = R"({"mode":"02","language":"英语","role":"编辑","command":[],"section":3})";
    const QString second = R"({"mode":"01","language":"中文","words":800})";
    QCOMPARE(wait(saveScript(first)).code(), 0);
    QCOMPARE(wait(saveScript(second)).code(), 0);
    // Saving first, second, first leaves two entries with first on top.
    QCOMPARE(wait(saveScript(first)).code(), 0);
    // Text that is not JSON is refused and adds nothing, so the count below stays 2.
    QCOMPARE(wait(saveScript("not json")).code(), -1);
    QJsonArray history = wait(searchScripts()).records("script_list");
    QCOMPARE(history.size(), 2);
    // The newest first; a set used again moves up instead of repeating.
    QCOMPARE(history.at(0).toObject().value("content").toObject().value("role").toString(), QStringLiteral("编辑"));
    // The entry's name is built from the content, with mode "02" shown as 专业. Only the beginning
    // is compared, so whatever follows the role is left open.
    QVERIFY(history.at(0).toObject().value("name").toString().startsWith(QStringLiteral("专业 · 英语 · 编辑")));
    QCOMPARE(history.at(1).toObject().value("content").toObject().value("words").toInt(), 800);
    QCOMPARE(wait(deleteScript(history.at(1).toObject().value("id").toInteger())).code(), 0);
    QCOMPARE(wait(searchScripts()).records("script_list").size(), 1);
    // An id that is not in the history gives an error.
    QCOMPARE(wait(deleteScript(12345)).code(), -1);
}

// No widgets are needed, but the application object is, since wait() depends on its event loop.
QTEST_GUILESS_MAIN(TestWritingStandin)
#include "tst_writing_standin.moc"

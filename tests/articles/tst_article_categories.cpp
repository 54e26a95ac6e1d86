// Article categories without a window: the tree built from the flat list by the 6-character key
// segments, the edit form's parent and the parent choice (no cycles), and the category requests
// as the back-end receives them.
#include "articles/article_category.h"
#include "articles/article_category_requests.h"
#include "articles/category_tree.h"
#include "support/fake_backend.h"
#include "support/test_environment.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <optional>

using RequestCall = QCoro::Task<BackendReply> (*)();
// Test data columns hold their values by meta-type, so the function pointer and the optional
// object are declared here before a column can carry them.
Q_DECLARE_METATYPE(RequestCall)
Q_DECLARE_METATYPE(std::optional<QJsonObject>)

namespace {
// This is 2^53 + 1. Passed through a double it would become 9007199254740992, so a row that
// expects it back shows that the id stayed an integer.
const qint64 kBigId = 9007199254740993; // not exact as a double

QJsonObject entry(qint64 id, const QString &name, const QString &key, const QJsonValue &parentId = 0)
{
    return QJsonObject{{"id", id}, {"name", name}, {"parent_id", parentId}, {"uni_key", key}};
}

// "name:key" items as a flat list, ids counting from 1.
QJsonArray list(const QStringList &items)
{
    // The text splits at the first colon, so a name can't hold one. An item without a colon would
    // get its whole text as both name and key.
    QJsonArray out;
    qint64 id = 0;
    for (const QString &item : items) {
        const qsizetype colon = item.indexOf(u':');
        out.append(entry(++id, item.left(colon), item.mid(colon + 1)));
    }
    return out;
}

// The tree as lines: two blanks of indent per level, then the label; a node with children
// is marked by a trailing "/".
void lines(const QList<CategoryTreeNode> &nodes, int depth, QStringList &out)
{
    // Depth first, a node before its children, so the lines read from top to bottom like the drawn
    // tree. A failed QVERIFY leaves only the current call; the callers go on, but the test still
    // counts as failed.
    for (const CategoryTreeNode &node : nodes) {
        QVERIFY(node.expanded);
        out.append(QString(depth * 2, u' ') + node.label + (node.isParent() ? "/" : ""));
        lines(node.children, depth + 1, out);
    }
}

// Depth starts at 0 even when parentKey names a deeper entry, so a subtree is drawn as if its
// first level were the top.
QStringList shown(const QJsonArray &categories, const QString &parentKey = {})
{
    QStringList out;
    lines(buildCategoryTree(categories, parentKey), 0, out);
    return out;
}

// Keeps the order of the array, so comparing names checks the order too. An entry without a name
// gives an empty string.
QStringList names(const QJsonArray &categories)
{
    QStringList out;
    for (const QJsonValue &value : categories)
        out.append(value.toObject().value("name").toString());
    return out;
}

// A key is the path from the top in segments of six: kABC is "aaaaaabbbbbbcccccc", and without its
// last six characters it is kAB, the key of its parent. The joined keys must stay below the three
// they are built from, as they are initialised in this order.
const QString kA = "aaaaaa";
const QString kB = "bbbbbb";
const QString kC = "cccccc";
const QString kAB = kA + kB;
const QString kAC = kA + kC;
const QString kABC = kA + kB + kC;
const QString kBC = kB + kC;
const QString kBCA = kB + kC + kA;
const QString kCB = kC + kB;
} // namespace

class TestArticleCategories final : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs init and cleanup around every data row, not once per test function, so a row
    // never sees the requests of the row before it.
    void init();
    void cleanup();
    void tree_data();
    void tree();
    void editForm_data();
    void editForm();
    void parentChoices_data();
    void parentChoices();
    void requests_data();
    void requests();

private:
    // Declared before m_fake, so that if the members are destroyed without cleanup the fake still
    // goes first.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<FakeBackend> m_fake;
};

void TestArticleCategories::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_env->openSettings();
    m_fake = std::make_unique<FakeBackend>();
    m_fake->useAsBackend();
}

void TestArticleCategories::cleanup()
{
    // The reverse of init: the fake goes while the environment it was made in still exists.
    m_fake.reset();
    m_env.reset();
}

void TestArticleCategories::tree_data()
{
    QTest::addColumn<QJsonArray>("categories");
    QTest::addColumn<QString>("parentKey");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("empty") << QJsonArray() << QString() << QStringList();
    QTest::newRow("one top-level entry is a tree") << list({"新闻:" + kA}) << QString() << QStringList{"新闻"};
    // "国内" has the key aaaaaabbbbbb; less six characters that is aaaaaa, the key of "新闻". "国际"
    // comes after "体育" in the list but is still drawn with its sibling "国内".
    QTest::newRow("children under the key without its last 6")
        << list({"新闻:" + kA, "国内:" + kAB, "北京:" + kABC, "体育:" + kB, "国际:" + kAC})
        << QString() << QStringList{"新闻/", "  国内/", "    北京", "  国际", "体育"};
    QTest::newRow("a child listed before its parent") << list({"国内:" + kAB, "新闻:" + kA}) << QString()
                                                      << QStringList{"新闻/", "  国内"};
    // "孙" does have its parent "孤儿" in the list, but that one hangs under the absent bbbbbb, so
    // the whole branch is out of reach from the top.
    QTest::newRow("a child without its parent is not shown")
        << list({"新闻:" + kA, "孤儿:" + kBC, "孙:" + kBCA}) << QString() << QStringList{"新闻"};
    QTest::newRow("only orphans: no node") << list({"孤儿:" + kBC}) << QString() << QStringList();
    // An empty key less six characters is still empty, the same as the parent key of the top
    // level. Let in, such an entry would count as its own child.
    QTest::newRow("empty keys take no place")
        << QJsonArray{entry(1, "无键", ""), entry(2, "新闻", kA), entry(3, "无键子", ""),
                      QJsonObject{{"id", 4}, {"name", "缺键"}}}
        << QString() << QStringList{"新闻"};
    // The number is read as the text "123456654321", whose parent key is "123456".
    QTest::newRow("a key as a number") << QJsonArray{entry(1, "数", "123456"),
                                                     QJsonObject{{"id", 2}, {"name", "数子"}, {"uni_key", qint64(123456654321)}}}
                                       << QString() << QStringList{"数/", "  数子"};
    // "abc" has nothing left once six characters are cut, so it is top level; "abcaaaaaa" leaves
    // "abc" and finds it.
    QTest::newRow("a short key is top level") << list({"短:abc", "短子:abc" + kA}) << QString()
                                              << QStringList{"短/", "  短子"};
    QTest::newRow("siblings in list order") << list({"丙:" + kC, "甲:" + kA, "乙:" + kB}) << QString()
                                            << QStringList{"丙", "甲", "乙"};
    // The entry that owns the given key is not drawn itself, only what lies below it.
    QTest::newRow("the subtree of one key") << list({"新闻:" + kA, "国内:" + kAB, "北京:" + kABC})
                                            << kA << QStringList{"国内/", "  北京"};
    QTest::newRow("names are kept as written") << list({"<b>粗</b>:" + kA}) << QString()
                                               << QStringList{"<b>粗</b>"};
    QTest::newRow("items that are not maps") << QJsonArray{1, "x", QJsonArray{}, entry(1, "新闻", kA)} << QString()
                                             << QStringList{"新闻"};
}

void TestArticleCategories::tree()
{
    QFETCH(QJsonArray, categories);
    QFETCH(QString, parentKey);
    // This local hides the helper function of the same name, so the tree is drawn through shown().
    QFETCH(QStringList, lines);
    QCOMPARE(shown(categories, parentKey), lines);
}

void TestArticleCategories::editForm_data()
{
    QTest::addColumn<QJsonArray>("categories");
    QTest::addColumn<std::optional<QJsonObject>>("editing");
    QTest::addColumn<QJsonObject>("selection");
    QTest::addColumn<QJsonObject>("form");

    // The parent_id values 99 and 7 match no id in the list, so the form shows whether the parent
    // came from the key or from the entry's own field.
    const QJsonObject top = entry(kBigId, "新闻", kA, 0);
    const QJsonObject child = entry(12, "国内", kAB, 99);
    const QJsonObject orphan = entry(13, "孤儿", kCB, 7);
    const QJsonArray categories{top, child, orphan};

    QTest::newRow("create, nothing selected")
        << categories << std::optional<QJsonObject>() << QJsonObject()
        << QJsonObject{{"id", 0}, {"name", ""}, {"parent_id", "0"}, {"uni_key", ""}};
    // A new entry takes both the id and the key of the selection: the key in the form is that of
    // the parent, not one of its own.
    QTest::newRow("create under the selection")
        << categories << std::optional<QJsonObject>() << child
        << QJsonObject{{"id", 0}, {"name", ""}, {"parent_id", "12"}, {"uni_key", kAB}};
    // The key less six characters is aaaaaa, so "新闻" is found and its id replaces the 99.
    QTest::newRow("edit a child: the parent from its key")
        << categories << std::optional<QJsonObject>(child) << child
        << QJsonObject{{"id", 12}, {"name", "国内"}, {"parent_id", QString::number(kBigId)}, {"uni_key", kAB}};
    QTest::newRow("edit a top-level category: its own parent_id")
        << categories << std::optional<QJsonObject>(top) << top
        << QJsonObject{{"id", kBigId}, {"name", "新闻"}, {"parent_id", "0"}, {"uni_key", kA}};
    QTest::newRow("edit with no entry of its parent key: its own parent_id")
        << categories << std::optional<QJsonObject>(orphan) << orphan
        << QJsonObject{{"id", 13}, {"name", "孤儿"}, {"parent_id", "7"}, {"uni_key", kCB}};
    // Only parent_id is filled in; a missing name or key is not added.
    QTest::newRow("edit without parent_id") << QJsonArray() << std::optional<QJsonObject>(QJsonObject{{"id", 5}})
                                            << QJsonObject() << QJsonObject{{"id", 5}, {"parent_id", "0"}};
}

void TestArticleCategories::editForm()
{
    QFETCH(QJsonArray, categories);
    QFETCH(std::optional<QJsonObject>, editing);
    QFETCH(QJsonObject, selection);
    QFETCH(QJsonObject, form);
    // The comparison is strict about JSON types: id must be a number and parent_id a string, so 0
    // and "0" differ.
    QCOMPARE(ArticleCategory::editForm(categories, editing, selection), form);
}

void TestArticleCategories::parentChoices_data()
{
    QTest::addColumn<std::optional<QJsonObject>>("editing");
    QTest::addColumn<QStringList>("offered");

    QTest::newRow("create: every entry") << std::optional<QJsonObject>()
                                         << QStringList{"新闻", "国内", "北京", "新闻二", "无键", "体育"};
    // Its own subtree would make a cycle; "aaaaaa" is not the parent of "aaaaaabbbbbb"'s
    // namesake "aaaaab" ("新闻二"), which stays.
    QTest::newRow("edit a parent: not itself nor its subtree")
        << std::optional<QJsonObject>(entry(1, "新闻", kA)) << QStringList{"新闻二", "无键", "体育"};
    // Its ancestors stay on offer, as moving under them makes no cycle.
    QTest::newRow("edit a leaf: not itself")
        << std::optional<QJsonObject>(entry(3, "北京", kABC))
        << QStringList{"新闻", "国内", "新闻二", "无键", "体育"};
    // Every key starts with an empty one, so a test by key prefix alone would leave nothing to
    // choose. Only the entry itself may go.
    QTest::newRow("edit one without a key: not itself")
        << std::optional<QJsonObject>(entry(5, "无键", "")) << QStringList{"新闻", "国内", "北京", "新闻二", "体育"};
}

void TestArticleCategories::parentChoices()
{
    QFETCH(std::optional<QJsonObject>, editing);
    QFETCH(QStringList, offered);
    const QJsonArray categories{entry(1, "新闻", kA), entry(2, "国内", kAB), entry(3, "北京", kABC),
                                entry(4, "新闻二", "aaaaab"), entry(5, "无键", ""), entry(6, "体育", kB)};
    QCOMPARE(names(ArticleCategory::parentChoices(categories, editing)), offered);
}

void TestArticleCategories::requests_data()
{
    // The plus sign turns a lambda into a plain function pointer, which works only without
    // captures; kBigId needs none, being a namespace constant.
    QTest::addColumn<RequestCall>("call");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("search without text: an empty keywords list")
        << RequestCall(+[] { return searchArticleCategories(); }) << QStringList{"method=article.cate.search"};
    // The two blanks in a row have an empty piece between them, which is sent as an empty keywords
    // field: four fields from three words.
    QTest::newRow("search: split at every single blank")
        << RequestCall(+[] { return searchArticleCategories("新闻  国内 x"); })
        << QStringList{"method=article.cate.search", "keywords=新闻", "keywords=", "keywords=国内", "keywords=x"};
    QTest::newRow("save a new category: id 0")
        << RequestCall(+[] { return saveArticleCategory(std::nullopt, "新闻", 0); })
        << QStringList{"method=article.cate.save", "id=0", "name=新闻", "parent_id=0"};
    // The two ids differ by one and would be the same number as doubles, so a rounded id can't
    // pass unseen.
    QTest::newRow("save: ids stay exact")
        << RequestCall(+[] { return saveArticleCategory(kBigId, "国内", kBigId - 1); })
        << QStringList{"method=article.cate.save", QString("id=" + QString::number(kBigId)), "name=国内",
                       "parent_id=" + QString::number(kBigId - 1)};
    QTest::newRow("delete") << RequestCall(+[] { return deleteArticleCategory(kBigId); })
                            << QStringList{"method=article.cate.delete", "cate_id=" + QString::number(kBigId)};
}

void TestArticleCategories::requests()
{
    QFETCH(RequestCall, call);
    QFETCH(QStringList, lines);
    m_fake->setReply("article.cate.search", QJsonObject{{"cate_list", QJsonArray{entry(1, "新闻", kA)}}});
    const BackendReply reply = QCoro::waitFor(call());
    QVERIFY(reply.ok());
    // Exactly one request, which can be checked because init made a new fake for this row.
    QCOMPARE(m_fake->requests().size(), 1);
    QStringList sent = m_fake->requests().first().fieldLines();
    // The token line is not part of what is tested; the remaining lines must match in order.
    sent.removeIf([](const QString &line) { return line.startsWith("access_token="); });
    QCOMPARE(sent, lines);
    // Only the search rows have a list in their reply to read back.
    if (lines.first() == "method=article.cate.search")
        QCOMPARE(names(reply.records("cate_list")), QStringList{"新闻"});
}

QTEST_GUILESS_MAIN(TestArticleCategories)
#include "tst_article_categories.moc"

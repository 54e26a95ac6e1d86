// The category chips on a map of the owner's: the labels from path and name, adding through the
// tree picker (appended to both lists, a duplicate refused with the error toast, a closed picker
// changing nothing), removing one chip from the middle, and the owner's other keys kept.
#include "controls_fixture.h"

#include "base/json_read.h"
#include "common/forms/category_chips.h"
#include "common/dialogs/dialog_launcher.h"
#include "common/style/tap_area.h"
#include "support/dialog_waits.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QToolButton>

namespace {
// Builds a category as the picker returns it. The path key is left out when no path is given, so a
// missing path and an empty one can be tested apart.
QJsonObject category(const QString &key, const QString &name, const QJsonValue &path = QJsonValue::Undefined)
{
    // The id is only the length of the key, 6 for "aaaaaa", so categories with keys of equal
    // length share it and uni_key is what tells them apart.
    QJsonObject out{{"id", key.size()}, {"name", name}, {"uni_key", key}};
    if (!path.isUndefined())
        out.insert("path", path);
    return out;
}

// The owner's map: an article with two categories chosen.
QJsonObject article()
{
    // The entries of cate_keys and cate_list stand in the same order. The labels of this map are
    // "新闻" and "新闻 > 国内", the second built from its path.
    return QJsonObject{{"id", 7},
                       {"title", "文章"},
                       {"cate_keys", QJsonArray{"aaaaaa", "aaaaaabbbbbb"}},
                       {"cate_list", QJsonArray{category("aaaaaa", "新闻"),
                                                category("aaaaaabbbbbb", "国内", QJsonArray{"新闻"})}}};
}

void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}
} // namespace

// Builds the chips from a map, works their buttons and compares the map they hold afterwards.
// Where changes matter, onChange collects each reported map, so a test can tell a reported change
// from a silent redraw. The picker is replaced in init() and must be put back in cleanup(), since
// the factories are shared.
class TestCategoryChips final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void labels_data();
    void labels();
    void adds_data();
    void adds();
    void removesTheChosenChip();

private:
    std::unique_ptr<QWidget> m_host;
};

void TestCategoryChips::init()
{
    m_host = makeHostWindow();
    // The picker stands in as a bare dialog that the test closes with a category.
    DialogLauncher::factories().categoryTreePickerDialog = [] { return new DialogLayer; };
}

// Open dialogs go first, while their host window still exists, and the factory is cleared so that
// later code does not get the bare dialog.
void TestCategoryChips::cleanup()
{
    closeAllDialogs();
    DialogLauncher::factories().categoryTreePickerDialog = nullptr;
    tapAwayToast();
    // This must come before closeHostWindows(), which deletes the top-level windows that are left.
    // The host would be among them, and m_host would then delete it a second time.
    m_host.reset();
    closeHostWindows();
}

void TestCategoryChips::labels_data()
{
    QTest::addColumn<QJsonObject>("category");
    QTest::addColumn<QString>("label");
    QTest::newRow("no path") << category("aaaaaa", "新闻") << "新闻";
    QTest::newRow("empty path") << category("aaaaaa", "新闻", QJsonArray{}) << "新闻";
    QTest::newRow("two ancestors") << category("aaaaaabbbbbbcccccc", "北京", QJsonArray{"新闻", "国内"})
                                   << "新闻 > 国内 > 北京";
    QTest::newRow("markup stays text") << category("aaaaaa", "<b>x</b>", QJsonArray{"<i>y</i>"})
                                       << "<i>y</i> > <b>x</b>";
    // A path that is plain text counts as one ancestor and is not split at the semicolon.
    QTest::newRow("path of one text") << category("aaaaaa", "b", "a;c") << "a;c > b";
    // A path of another kind is ignored, leaving the name alone.
    QTest::newRow("path not a list") << category("aaaaaa", "b", QJsonObject{{"x", 1}}) << "b";
}

void TestCategoryChips::labels()
{
    QFETCH(QJsonObject, category);
    QFETCH(QString, label);
    QCOMPARE(CategoryChips::chipLabel(category), label);
    // The key "k" does not match the category's uni_key, and the label still appears: labels come
    // from cate_list alone.
    CategoryChips chips({.value = QJsonObject{{"cate_keys", QJsonArray{"k"}}, {"cate_list", QJsonArray{category}}}});
    QCOMPARE(chips.labels(), QStringList{label});
}

void TestCategoryChips::adds_data()
{
    QTest::addColumn<QJsonObject>("start");
    QTest::addColumn<QJsonValue>("picked"); // undefined: the picker is closed without a choice
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<bool>("refused");

    const QJsonObject empty{{"title", "空"}};
    // The map has neither list, so adding has to create both.
    QTest::newRow("first into a map without lists")
        << empty << QJsonValue(category("cccccc", "体育")) << QStringList{"cccccc"} << QStringList{"体育"} << false;
    QTest::newRow("appended last") << article() << QJsonValue(category("cccccc", "体育", QJsonArray{"x"}))
                                   << QStringList{"aaaaaa", "aaaaaabbbbbb", "cccccc"}
                                   << QStringList{"新闻", "新闻 > 国内", "x > 体育"} << false;
    // The picked key shares its first six letters with both chosen keys. Only an equal key is
    // refused, so this one goes in.
    QTest::newRow("a parent of a chosen one") << article() << QJsonValue(category("aaaaaacccccc", "国际"))
                                              << QStringList{"aaaaaa", "aaaaaabbbbbb", "aaaaaacccccc"}
                                              << QStringList{"新闻", "新闻 > 国内", "国际"} << false;
    // The same key under another name is still a duplicate, and the chip keeps its old label.
    QTest::newRow("already chosen") << article() << QJsonValue(category("aaaaaabbbbbb", "另一个名字"))
                                    << QStringList{"aaaaaa", "aaaaaabbbbbb"} << QStringList{"新闻", "新闻 > 国内"}
                                    << true;
    QTest::newRow("picker closed") << article() << QJsonValue(QJsonValue::Undefined)
                                   << QStringList{"aaaaaa", "aaaaaabbbbbb"} << QStringList{"新闻", "新闻 > 国内"}
                                   << false;
}

void TestCategoryChips::adds()
{
    QFETCH(QJsonObject, start);
    QFETCH(QJsonValue, picked);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, labels);
    QFETCH(bool, refused);

    QList<QJsonObject> changes;
    auto *chips = new CategoryChips(
        {.value = start, .onChange = [&changes](const QJsonObject &value) { changes.append(value); }}, m_host.get());
    chips->show();
    QCOMPARE(chips->addButton()->toolTip(), QStringLiteral("增加文章分类"));
    click(chips->addButton());
    QTRY_VERIFY(topDialog());
    // Stands for the user's choice in the picker, with an undefined value for closing it.
    topDialog()->finish(picked);
    QVERIFY(dialogsGone());
    // Gives a late toast or change report time to arrive, as the checks below also prove that
    // nothing happened.
    QTest::qWait(20);

    QJsonObject value = chips->value();
    QCOMPARE(JsonRead::textList(value.value("cate_keys")), keys);
    QCOMPARE(chips->labels(), labels);
    QCOMPARE(value.value("cate_list").toArray().size(), keys.size());
    // The owner's other keys stay.
    QCOMPARE(value.value("title"), start.value("title"));
    if (refused) {
        QCOMPARE(overlayContent(), OverlayContent::ErrorToast);
        QCOMPARE(overlayText(), QStringLiteral("当前分类已存在"));
    } else {
        QVERIFY(!isOverlayShown());
    }
    const bool added = !refused && !picked.isUndefined();
    // Exactly one report for an addition, and none for a duplicate or a closed picker.
    QCOMPARE(changes.size(), added ? 1 : 0);
    if (added) {
        QCOMPARE(changes.first(), value);
        // The category goes in as the picker returned it.
        QCOMPARE(value.value("cate_list").toArray().last(), picked);
    }
    // Only cases ending with three chips are pictured, at a width of 240 with the height the chips
    // ask for at that width.
    if (added && keys.size() == 3) {
        chips->resize(240, chips->heightForWidth(240));
        saveScreenshot(chips, "category_chips");
    }
}

void TestCategoryChips::removesTheChosenChip()
{
    QJsonObject start = article();
    QJsonArray keys = start.value("cate_keys").toArray();
    QJsonArray list = start.value("cate_list").toArray();
    // A third category makes the removed chip a middle one, so dropping the first or the last by
    // mistake would show.
    keys.append("dddddd");
    list.append(category("dddddd", "财经"));
    start.insert("cate_keys", keys);
    start.insert("cate_list", list);

    QList<QJsonObject> changes;
    auto *chips = new CategoryChips(
        {.value = start, .onChange = [&changes](const QJsonObject &value) { changes.append(value); }}, m_host.get());
    chips->resize(400, 100);
    chips->show();
    auto *remove = qobject_cast<QToolButton *>(chips->removeButton(1));
    QVERIFY(remove);
    QCOMPARE(remove->toolTip(), QStringLiteral("删除"));
    click(remove);
    QTRY_COMPARE(chips->labels(), (QStringList{"新闻", "财经"}));
    QCOMPARE(JsonRead::textList(chips->value().value("cate_keys")), (QStringList{"aaaaaa", "dddddd"}));
    // The entries left must be the unchanged first and third ones, in both lists alike.
    QCOMPARE(chips->value().value("cate_list").toArray(), (QJsonArray{list.at(0), list.at(2)}));
    QCOMPARE(changes.size(), 1);

    // Keys out of step with the list (a map from elsewhere): the removed category's own key goes.
    const QJsonObject skewed{{"cate_keys", QJsonArray{"dddddd", "aaaaaa"}}, {"cate_list", list}};
    // Entry 0 of the list is "aaaaaa", but key 0 is "dddddd". Removing by position would drop the
    // wrong key, so the key is found by the category's uni_key and "dddddd" stays.
    const QJsonObject out = CategoryChips::withoutCategory(skewed, 0);
    QCOMPARE(JsonRead::textList(out.value("cate_keys")), QStringList{"dddddd"});
    QCOMPARE(out.value("cate_list").toArray(), (QJsonArray{list.at(1), list.at(2)}));
    // An index past the list changes nothing.
    QCOMPARE(CategoryChips::withoutCategory(skewed, 3), skewed);

    // The owner's refill redraws without reporting a change.
    chips->setValue(article());
    QCOMPARE(chips->labels(), (QStringList{"新闻", "新闻 > 国内"}));
    // Still the one report from the removal. An owner that refills the chips from its own change
    // handler would otherwise set off another report.
    QCOMPARE(changes.size(), 1);
}

QTEST_MAIN(TestCategoryChips)
#include "test_category_chips.moc"

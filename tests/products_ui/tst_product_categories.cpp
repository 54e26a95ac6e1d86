// The product categories and tags pages against the fake back-end: a card expands into its
// sub-categories (asked for at every expansion) and collapses again, the cache holds a key
// exactly while its card is expanded, one request runs at a time, chip labels carry their path,
// and chips open the filtered product list.
#include "products_ui_support.h"

#include "common/style/bordered_box.h"
#include "common/style/tap_area.h"
#include "products/ui/product_categories_page.h"
#include "products/ui/product_chip.h"
#include "products/ui/product_tags_page.h"

using namespace ProductsTest;

namespace {
QJsonObject category(qint64 id, const QString &name, const QString &key, const QJsonValue &path = {})
{
    QJsonObject out{{"id", id}, {"name", name}, {"uni_key", key}, {"parent_id", 0}};
    if (!path.isNull())
        out.insert("path", path);
    return out;
}

QByteArray categories(const QJsonArray &list)
{
    return json(QJsonObject{{"code", 0}, {"msg", ""}, {"cate_list", list}});
}

QWidget *cardOf(QWidget *page, const QString &key)
{
    for (QWidget *card : page->findChildren<QWidget *>("categoryCard")) {
        if (card->property("uniKey").toString() == key && card->isVisible())
            return card;
    }
    return nullptr;
}

QStringList chipLabels(QWidget *root)
{
    QStringList out;
    for (ProductChip *chip : root->findChildren<ProductChip *>()) {
        if (chip->isVisible())
            out.append(chip->label());
    }
    return out;
}

void tapCard(QWidget *page, const QString &key)
{
    QWidget *card = nullptr;
    // A card built anew is shown and laid out on the next turn of the event loop.
    if (!QTest::qWaitFor([&] { return (card = cardOf(page, key)) && card->height() > 20; }))
        return;
    auto *tap = card->findChild<TapArea *>("categoryCardTap");
    if (tap)
        QTest::mouseClick(tap, Qt::LeftButton, {}, QPoint(20, 12));
}
} // namespace

class TestProductCategories final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void expandAndCollapse();
    void failuresAndEmptyLists();
    void tagsOpenFilteredLists();

private:
    std::unique_ptr<ServersUiFixture> m_ui;
};

void TestProductCategories::init()
{
    m_ui = std::make_unique<ServersUiFixture>();
    QVERIFY(m_ui->ready());
}

void TestProductCategories::cleanup()
{
    m_ui.reset();
}

void TestProductCategories::expandAndCollapse()
{
    m_ui->fake().setReply("product.cate.search",
                          categories({category(1, "服装", "aaaaaa"), category(2, "数码", "bbbbbb")}));
    auto *page = m_ui->open<ProductCategoriesPage>("/product/cate");
    QVERIFY(page);
    QTRY_VERIFY(cardOf(page, "aaaaaa") && !isOverlayShown());
    QCOMPARE(sentFields(m_ui->fake().lastRequest("product.cate.search")),
             (QStringList{"method=product.cate.search", "parent_key="}));
    QVERIFY(cardOf(page, "aaaaaa")->findChild<QWidget *>("arrowCollapsed"));

    m_ui->fake().setReply("product.cate.search",
                          categories({category(11, "男装", "aaaaaa111111", QJsonArray{"服装"}),
                                      category(12, "T恤", "aaaaaa111111222222", QJsonArray{"服装", "男装"}),
                                      category(13, "配饰", "aaaaaa333333", QJsonArray{})}));
    m_ui->fake().holdReplies("product.cate.search");
    tapCard(page, "aaaaaa");
    QVERIFY(m_ui->fake().waitForHeld("product.cate.search"));
    QVERIFY(page->isLoading());
    // One request at a time: a tap on another card meanwhile sends nothing.
    tapCard(page, "bbbbbb");
    QTest::qWait(200);
    QCOMPARE(m_ui->fake().heldCount("product.cate.search"), 1);
    m_ui->fake().holdReplies("product.cate.search", false);
    m_ui->fake().releaseHeld("product.cate.search");
    QTRY_VERIFY(page->expanded().contains("aaaaaa"));
    QCOMPARE(page->expanded().keys(), QStringList{"aaaaaa"});
    QCOMPARE(sentFields(m_ui->fake().lastRequest("product.cate.search")).at(1), QStringLiteral("parent_key=aaaaaa"));
    // The cards are made anew: the new ones show once the layout has shown them.
    QTRY_VERIFY(!isOverlayShown() && cardOf(page, "aaaaaa"));
    QVERIFY(cardOf(page, "aaaaaa")->findChild<QWidget *>("arrowExpanded"));
    QCOMPARE(chipLabels(cardOf(page, "aaaaaa")), (QStringList{"服装 > 男装", "服装 > 男装 > T恤", "配饰"}));
    shoot(&m_ui->window(), "product_categories");

    // Collapsing drops the key without a request; expanding asks again.
    const int asked = int(m_ui->fake().requests("product.cate.search").size());
    tapCard(page, "aaaaaa");
    QTRY_VERIFY(page->expanded().isEmpty());
    QCOMPARE(m_ui->fake().requests("product.cate.search").size(), asked);
    tapCard(page, "aaaaaa");
    QTRY_VERIFY(page->expanded().contains("aaaaaa"));
    QCOMPARE(m_ui->fake().requests("product.cate.search").size(), asked + 1);

    // A sub-category opens the product list filtered by it; the page stays as it was beneath.
    QTRY_VERIFY(cardOf(page, "aaaaaa"));
    ProductChip *chip = nullptr;
    for (ProductChip *found : cardOf(page, "aaaaaa")->findChildren<ProductChip *>()) {
        if (found->label() == QStringLiteral("服装 > 男装 > T恤"))
            chip = found;
    }
    QVERIFY(chip);
    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/product"));
    QCOMPARE(currentRouteArguments(), (QJsonObject{{"title", "分类：T恤"}, {"cate_id", 12}}));
    closeRoute();
    QTRY_COMPARE(currentScreen(), page);
    QCOMPARE(page->expanded().keys(), QStringList{"aaaaaa"});
}

void TestProductCategories::failuresAndEmptyLists()
{
    m_ui->fake().setReply("product.cate.search", categories({category(1, "家居", "cccccc")}));
    auto *page = m_ui->open<ProductCategoriesPage>("/product/cate");
    QVERIFY(page);
    QTRY_VERIFY(cardOf(page, "cccccc") && !isOverlayShown());
    // A failed expansion leaves the card collapsed.
    m_ui->fake().setReply("product.cate.search", QJsonObject(), 1, "分类读取失败");
    tapCard(page, "cccccc");
    QTRY_COMPARE(overlayText(), QStringLiteral("分类读取失败"));
    QVERIFY(page->expanded().isEmpty());
    tapAwayToast();
    // An empty level still expands the card, with no chip.
    m_ui->fake().setReply("product.cate.search", categories({}));
    tapCard(page, "cccccc");
    QTRY_VERIFY(page->expanded().contains("cccccc"));
    QTRY_VERIFY(cardOf(page, "cccccc") && cardOf(page, "cccccc")->findChild<QWidget *>("arrowExpanded"));
    QVERIFY(chipLabels(cardOf(page, "cccccc")).isEmpty());

    // No top-level category: the empty notice.
    resetToRoute(QuietScreen::route);
    m_ui->fake().setReply("product.cate.search", QJsonObject(), 1, "读取失败");
    auto *failed = m_ui->open<ProductCategoriesPage>("/product/cate");
    QVERIFY(failed);
    QTRY_COMPARE(overlayText(), QStringLiteral("读取失败"));
    QVERIFY(child<EmptyStateView>(failed, "categoriesEmpty")->isVisible());
    QCOMPARE(child<EmptyStateView>(failed, "categoriesEmpty")->title(), QStringLiteral("暂无分类"));
}

void TestProductCategories::tagsOpenFilteredLists()
{
    m_ui->fake().setReply("product.tag.search",
                          QJsonObject{{"tag_list", QJsonArray{QJsonObject{{"id", 3}, {"name", "新品"}},
                                                              QJsonObject{{"id", 4}, {"name", "热卖"}}}}});
    auto *page = m_ui->open<ProductTagsPage>("/product/tag");
    QVERIFY(page);
    QTRY_COMPARE(chipLabels(page), (QStringList{"新品", "热卖"}));
    QCOMPARE(sentFields(m_ui->fake().lastRequest("product.tag.search")), QStringList{"method=product.tag.search"});
    shoot(&m_ui->window(), "product_tags");
    ProductChip *chip = page->findChildren<ProductChip *>().at(1);
    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/product"));
    QCOMPARE(currentRouteArguments(), (QJsonObject{{"title", "标签：热卖"}, {"tag_id", 4}}));

    resetToRoute(QuietScreen::route);
    m_ui->fake().setReply("product.tag.search", QJsonObject{{"tag_list", QJsonArray()}});
    auto *empty = m_ui->open<ProductTagsPage>("/product/tag");
    QVERIFY(empty);
    QTRY_VERIFY(child<EmptyStateView>(empty, "tagsEmpty")->isVisible());
    QCOMPARE(child<EmptyStateView>(empty, "tagsEmpty")->title(), QStringLiteral("暂无标签"));
}

QTEST_MAIN(TestProductCategories)
#include "tst_product_categories.moc"

// The products screen against the fake back-end: its page requests and counter, titles by the
// way it was opened, the cards' texts, picture placeholder and chips, the selection with its
// display rules, what deleting and publishing send for each kind of selection, and a page that
// answers after a select-all delete, paging on to the end, and cards rebound as the list scrolls.
#include "products_ui_support.h"

#include "common/forms/labelled_checkbox.h"
#include "common/pictures/package_picture.h"
#include "base/list_rows.h"
#include "common/lists/paged_tile_grid.h"
#include "common/lists/recycled_card_grid.h"
#include "common/style/tap_area.h"
#include "frame/page_frame.h"
#include "products/ui/price_rule_dialog.h"
#include "products/ui/product_card.h"
#include "products/ui/product_chip.h"
#include "products/ui/product_list_page.h"
#include "support/dialog_waits.h"

#include <QCheckBox>
#include <QScrollArea>
#include <QScrollBar>

using namespace ProductsTest;

namespace {
QList<qint64> shownIds(ProductListPage *page)
{
    QList<qint64> out;
    for (const QJsonValue &row : page->grid()->rows())
        out.append(row.toObject().value("id").toInteger());
    return out;
}

PageFrame *frameOf(QWidget *page)
{
    return page->findChild<PageFrame *>();
}
} // namespace

class TestProductListPage final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listsPagesAndCounts();
    void everyPageReachedByScrolling();
    void reboundCardShowsAndActsOnItsProduct();
    void titles_data();
    void titles();
    void chipsOpenFilteredLists();
    void selectionDisplay();
    void selectionFields_data();
    void selectionFields();
    void pageAnsweredAfterSelectAllDelete();
    void refusedDeleteKeepsEverything();
    void cardWithoutPicture();
    void nothingSelected();

private:
    ProductListPage *openPage(const RouteArguments &arguments, const QJsonArray &products, qint64 total);
    std::unique_ptr<ServersUiFixture> m_ui;
};

void TestProductListPage::init()
{
    m_ui = std::make_unique<ServersUiFixture>();
    QVERIFY(m_ui->ready());
}

void TestProductListPage::cleanup()
{
    m_ui.reset();
}

ProductListPage *TestProductListPage::openPage(const RouteArguments &arguments, const QJsonArray &products,
                                               qint64 total)
{
    m_ui->fake().setReply("product.search", page(products, total));
    const int before = int(m_ui->fake().requests("product.search").size());
    openRoute("/product", arguments);
    ProductListPage *shown = nullptr;
    if (!QTest::qWaitFor([&] {
            shown = qobject_cast<ProductListPage *>(currentScreen());
            return shown && m_ui->fake().requests("product.search").size() > before && !isOverlayShown() &&
                   shown->grid()->rows().size() == products.size();
        }))
        return nullptr;
    return shown;
}

void TestProductListPage::listsPagesAndCounts()
{
    ProductListPage *page = openPage(QJsonObject{{"title", "全部商品"}, {"hide_back_button", true}}, products(10), 25);
    QVERIFY(page);
    QCOMPARE(sentFields(m_ui->fake().lastRequest("product.search")),
             (QStringList{"method=product.search", "page=1", "limit=10", "cate_id=0", "tag_id=0"}));
    auto *counter = child<TextLabel>(page, "productCounter");
    QVERIFY(counter->isVisible());
    QCOMPARE(counter->text(), QStringLiteral("共发现 10/25 个商品"));
    QCOMPARE(frameOf(page)->titleLabel()->text(), QStringLiteral("全部商品"));
    QVERIFY(!frameOf(page)->showsBackButton());

    // The card's texts: one price, or two joined by "~"; a card without a picture shows "(>_<)".
    ProductCard *first = page->cardOf(1);
    QVERIFY(first);
    QCOMPARE(child<TextLabel>(first, "productTitle")->text(), QStringLiteral("商品1"));
    QCOMPARE(child<TextLabel>(first, "productPrice")->text(), QStringLiteral("USD 11"));
    QCOMPARE(child<TextLabel>(page->cardOf(2), "productPrice")->text(), QStringLiteral("USD 12~22"));
    QCOMPARE(child<TextLabel>(first, "productStock")->text(), QStringLiteral("库存：100"));
    QCOMPARE(child<TextLabel>(first, "productSku")->text(), QStringLiteral("SKU：SKU-1"));
    QVERIFY(child<PackagePicture>(page->cardOf(3), "productPicture")->showsPlaceholder());
    QCOMPARE(child<PackagePicture>(first, "productPicture")->address(), QStringLiteral("http://127.0.0.1:9/p1.png"));
    QCOMPARE(first->height(), 130);
    QVERIFY(first->width() <= 800);
    QVERIFY(!child<QWidget>(page, "deleteButton")->isVisible());
    shoot(&m_ui->window(), "product_list");

    // Scrolling to the end asks for the next page; away from the top the counter hides.
    m_ui->fake().setReply("product.search", ProductsTest::page(products(10, 11), 25));
    QScrollBar *bar = page->scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    QTRY_COMPARE(page->grid()->rows().size(), 20);
    QCOMPARE(sentFields(m_ui->fake().lastRequest("product.search")).at(1), QStringLiteral("page=2"));
    bar->setValue(10);
    QTRY_VERIFY(!counter->isVisible());
    bar->setValue(0);
    QTRY_VERIFY(counter->isVisible());
    QCOMPARE(counter->text(), QStringLiteral("共发现 20/25 个商品"));
}

void TestProductListPage::everyPageReachedByScrolling()
{
    // 30 products in pages of 10: each page that comes while the list is at its end makes room
    // for more, and scrolling to the new end asks for the next page.
    ProductListPage *page = openPage({}, products(10), 30);
    QVERIFY(page);
    QScrollBar *bar = page->scrollArea()->verticalScrollBar();
    const auto lastPageSent = [&] {
        return sentFields(m_ui->fake().lastRequest("product.search")).value(1);
    };
    m_ui->fake().setReply("product.search", ::page(products(10, 11), 30));
    bar->setValue(bar->maximum());
    QTRY_COMPARE(page->grid()->rowCount(), 20);
    QCOMPARE(lastPageSent(), QStringLiteral("page=2"));
    m_ui->fake().setReply("product.search", ::page(products(10, 21), 30));
    // A person scrolls to the end again, as often as it takes.
    QTRY_VERIFY([&] {
        bar->setValue(bar->maximum());
        return page->grid()->rowCount() == 30;
    }());
    QCOMPARE(lastPageSent(), QStringLiteral("page=3"));
    QCOMPARE(m_ui->fake().requests("product.search").size(), 3);
    QTRY_COMPARE(child<TextLabel>(page, "productCounter")->text(), QStringLiteral("共发现 30/30 个商品"));
    // The last product shows whole at the end.
    QWidget *viewport = page->scrollArea()->viewport();
    QTRY_VERIFY([&] {
        bar->setValue(bar->maximum());
        ProductCard *last = page->cardOf(30);
        return last && last->isVisible() &&
               viewport->rect().contains(QRect(last->mapTo(viewport, QPoint(0, 0)), last->size()));
    }());
}

void TestProductListPage::reboundCardShowsAndActsOnItsProduct()
{
    // Each product in a category of its own.
    QJsonArray list = products(60);
    for (qsizetype i = 0; i < list.size(); ++i) {
        QJsonObject product = list.at(i).toObject();
        const qint64 id = product.value("id").toInteger();
        product.insert("cate_list", QJsonArray{QJsonObject{{"id", 100 + id}, {"name", QStringLiteral("类%1").arg(id)}}});
        list[i] = product;
    }
    ProductListPage *page = openPage({}, list, 60);
    QVERIFY(page);
    RecycledCardGrid *cards = page->grid()->cardGrid();
    QTRY_VERIFY(page->cardOf(1));
    const QList<QWidget *> atTop = cards->cards();
    QVERIFY(atTop.size() < 60);
    // A product ticked at the top stays ticked while its card shows other products.
    clickBox(page->cardOf(2)->box());
    QCOMPARE(page->selection().check_ids, QList<qint64>{2});

    // At the end, fewer cards than products exist, and cards first made for the top rows show
    // the last products: their own texts, picture and chips.
    QScrollBar *bar = page->scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    QTRY_VERIFY(page->cardOf(59) && !page->cardOf(1));
    QVERIFY(cards->cards().size() < 60);
    ProductCard *card = page->cardOf(59);
    QVERIFY(atTop.contains(card));
    QCOMPARE(card->productId(), 59);
    QCOMPARE(child<TextLabel>(card, "productTitle")->text(), QStringLiteral("商品59"));
    QCOMPARE(child<TextLabel>(card, "productPrice")->text(), QStringLiteral("USD 69"));
    QCOMPARE(child<TextLabel>(card, "productSku")->text(), QStringLiteral("SKU：SKU-59"));
    QCOMPARE(child<PackagePicture>(card, "productPicture")->address(), QStringLiteral("http://127.0.0.1:9/p59.png"));
    QStringList chips;
    for (ProductChip *chip : card->findChildren<ProductChip *>()) {
        if (chip->isVisibleTo(card))
            chips.append(chip->label());
    }
    QCOMPARE(chips, (QStringList{"类59", "热卖"}));
    QVERIFY(!card->showsTicked());
    for (QWidget *shown : cards->cards()) {
        auto *product = qobject_cast<ProductCard *>(shown);
        QCOMPARE(product->productId(), cards->keyOf(shown));
        QCOMPARE(child<TextLabel>(product, "productTitle")->text(),
                 QStringLiteral("商品%1").arg(product->productId()));
    }
    // A card without a picture shows none of the product it showed before.
    QVERIFY(page->cardOf(60));
    QVERIFY(child<PackagePicture>(page->cardOf(60), "productPicture")->showsPlaceholder());
    QVERIFY(child<PackagePicture>(page->cardOf(60), "productPicture")->address().isEmpty());

    // The rebound card ticks its own product, and deleting sends it with the one ticked at the top.
    click(card->strip());
    QVERIFY(card->showsTicked());
    QCOMPARE(page->selection().check_ids, (QList<qint64>{2, 59}));
    click(child<QWidget>(page, "deleteButton"));
    QVERIFY(answerConfirm(true));
    QVERIFY(m_ui->fake().waitForRequest("product.delete"));
    QCOMPARE(sentFields(m_ui->fake().lastRequest("product.delete")),
             (QStringList{"method=product.delete", "product_cate=0", "product_tag=0", "product_check=2",
                          "product_check=59"}));
    QTRY_VERIFY(!page->grid()->store()->contains(59));
    QTRY_VERIFY(!isOverlayShown());

    // Back at the top the ticks are as the selection has them.
    clickBox(child<LabelledCheckbox>(page, "selectAllBox"));
    click(page->cardOf(58)->strip());
    bar->setValue(0);
    QTRY_VERIFY(page->cardOf(1));
    QVERIFY(page->cardOf(1)->showsTicked() && page->cardOf(3)->showsTicked());
    QCOMPARE(page->selection().uncheck_ids, QList<qint64>{58});

    // A category chip of a rebound card opens its own product's category.
    bar->setValue(bar->maximum());
    QTRY_VERIFY(page->cardOf(57) && !page->cardOf(1));
    ProductChip *category = nullptr;
    for (ProductChip *chip : page->cardOf(57)->findChildren<ProductChip *>()) {
        if (chip->isVisibleTo(page->cardOf(57)) && chip->label().startsWith(u'类'))
            category = chip;
    }
    QVERIFY(category);
    QTest::mouseClick(category, Qt::LeftButton, {}, category->rect().center());
    QTRY_COMPARE(currentRouteArguments(), (QJsonObject{{"title", "分类：类57"}, {"cate_id", 157}}));
}

void TestProductListPage::titles_data()
{
    QTest::addColumn<bool>("withMap");
    QTest::addColumn<QJsonObject>("arguments");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filterFields");
    QTest::newRow("no map: the route's empty title") << false << QJsonObject() << "" << "cate_id=0,tag_id=0";
    QTest::newRow("no title key: all products") << true << QJsonObject{{"tag_id", 4}} << "全部商品"
                                                << "cate_id=0,tag_id=4";
    QTest::newRow("a category's title") << true << QJsonObject{{"title", "分类：鞋"}, {"cate_id", "12"}}
                                        << "分类：鞋" << "cate_id=12,tag_id=0";
}

void TestProductListPage::titles()
{
    QFETCH(bool, withMap);
    QFETCH(QJsonObject, arguments);
    QFETCH(QString, title);
    QFETCH(QString, filterFields);
    ProductListPage *page = openPage(withMap ? RouteArguments(arguments) : std::nullopt, products(1), 1);
    QVERIFY(page);
    QCOMPARE(frameOf(page)->titleLabel() ? frameOf(page)->titleLabel()->text() : QString(), title);
    QVERIFY(frameOf(page)->showsBackButton());
    const QStringList sent = sentFields(m_ui->fake().lastRequest("product.search"));
    QCOMPARE(sent.mid(3).join(u','), filterFields);
}

void TestProductListPage::chipsOpenFilteredLists()
{
    ProductListPage *page = openPage(QJsonObject{{"title", "全部商品"}}, products(2), 2);
    QVERIFY(page);
    const QList<ProductChip *> chips = page->cardOf(1)->findChildren<ProductChip *>();
    QCOMPARE(chips.size(), 2);
    QCOMPARE(chips.at(0)->label(), QStringLiteral("服装"));
    // The filtered list's first page is held: going back before it comes leaves nothing busy
    // over the list below, and its late reply changes nothing there.
    m_ui->fake().holdReplies("product.search");
    QTest::mouseClick(chips.at(0), Qt::LeftButton, {}, chips.at(0)->rect().center());
    QTRY_VERIFY(currentScreen() != page);
    QCOMPARE(currentRouteArguments(), (QJsonObject{{"title", "分类：服装"}, {"cate_id", 7}}));
    auto *filtered = qobject_cast<ProductListPage *>(currentScreen());
    QVERIFY(filtered);
    QVERIFY(m_ui->fake().waitForHeld("product.search"));
    QCOMPARE(sentFields(m_ui->fake().lastRequest("product.search")).mid(3).join(u','), QStringLiteral("cate_id=7,tag_id=0"));
    QVERIFY(frameOf(filtered)->showsBackButton());
    QVERIFY(isOverlayShown());
    closeRoute();
    QTRY_COMPARE(currentScreen(), page);
    QTRY_VERIFY(!isOverlayShown());
    m_ui->fake().holdReplies("product.search", false);
    m_ui->fake().releaseHeld("product.search");
    QTRY_COMPARE(m_ui->fake().heldCount(), 0);
    QVERIFY(!isOverlayShown());
    QCOMPARE(page->grid()->rows().size(), 2);
    const QList<ProductChip *> again = page->cardOf(1)->findChildren<ProductChip *>();
    QTest::mouseClick(again.at(1), Qt::LeftButton, {}, again.at(1)->rect().center());
    QTRY_COMPARE(currentRouteArguments(), (QJsonObject{{"title", "标签：热卖"}, {"tag_id", 9}}));
}

void TestProductListPage::selectionDisplay()
{
    ProductListPage *page = openPage({}, products(4), 4);
    QVERIFY(page);
    auto *all = child<LabelledCheckbox>(page, "selectAllBox");
    // A tap on the strip toggles the card.
    click(page->cardOf(2)->strip());
    QVERIFY(page->cardOf(2)->showsTicked());
    QCOMPARE(page->selection().check_ids, QList<qint64>{2});
    QVERIFY(child<QWidget>(page, "deleteButton")->isVisible());
    click(page->cardOf(2)->strip());
    QVERIFY(!page->cardOf(2)->showsTicked());
    QVERIFY(!child<QWidget>(page, "deleteButton")->isVisible());

    clickBox(all);
    for (qint64 id : {1, 2, 3, 4})
        QVERIFY(page->cardOf(id)->showsTicked());
    clickBox(page->cardOf(1)->box());
    click(page->cardOf(3)->strip());
    QVERIFY(page->selection().check_ids.isEmpty());
    QCOMPARE(page->selection().uncheck_ids, (QList<qint64>{1, 3}));
    QVERIFY(!all->value());
    QVERIFY(page->cardOf(2)->showsTicked() && page->cardOf(4)->showsTicked());
    QVERIFY(!page->cardOf(1)->showsTicked() && !page->cardOf(3)->showsTicked());
    // Ticking a card again under select-all takes it out of the exceptions only.
    clickBox(page->cardOf(1)->box());
    QVERIFY(page->selection().check_ids.isEmpty());
    QCOMPARE(page->selection().uncheck_ids, QList<qint64>{3});
    // Unticking select-all empties both lists.
    clickBox(all);
    clickBox(all);
    QVERIFY(page->selection().isEmpty());
    for (qint64 id : {1, 2, 3, 4})
        QVERIFY(!page->cardOf(id)->showsTicked());
}

void TestProductListPage::selectionFields_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("selectionFields");
    QTest::addColumn<QList<qint64>>("kept");
    QTest::newRow("ticked") << "ticked" << QStringList{"product_check=2", "product_check=4"} << QList<qint64>{1, 3, 5};
    QTest::newRow("all") << "all" << QStringList{} << QList<qint64>{};
    QTest::newRow("all but some") << "all but some" << QStringList{"product_un_check=1", "product_un_check=3"}
                                  << QList<qint64>{1, 3};
}

void TestProductListPage::selectionFields()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, selectionFields);
    QFETCH(QList<qint64>, kept);

    ProductListPage *page =
        openPage(QJsonObject{{"title", "分类：鞋"}, {"cate_id", 6}, {"tag_id", 0}}, products(5), 30);
    QVERIFY(page);
    if (kind == u"ticked") {
        clickBox(page->cardOf(2)->box());
        click(page->cardOf(4)->strip());
    } else {
        clickBox(child<LabelledCheckbox>(page, "selectAllBox"));
        if (kind == u"all but some") {
            clickBox(page->cardOf(1)->box());
            clickBox(page->cardOf(3)->box());
        }
    }
    const SelectionState before = page->selection();

    // Publishing hands the lists and the filter to the price rule dialog, which sends them on.
    m_ui->fake().setReply("web.search", QJsonObject{{"web_list", websites({21})}});
    click(child<QPushButton>(page, "publishButton"));
    auto *dialog = waitForDialog<PriceRuleDialog>();
    QVERIFY(dialog);
    QTRY_COMPARE(dialog->websites().size(), 1);
    clickBox(child<LabelledCheckbox>(dialog, "websiteBox"));
    click(child<QPushButton>(dialog, "submitButton"));
    QVERIFY(m_ui->fake().waitForRequest("product.cron.add"));
    QCOMPARE(sentFields(m_ui->fake().lastRequest("product.cron.add")),
             QStringList({"method=product.cron.add", "type=publish", "web_list=21", "price_list=21-0-1",
                          "product_cate=6", "product_tag=0"}) +
                 selectionFields);
    QVERIFY(dialogsGone());
    QCOMPARE(page->selection(), before);
    QTRY_VERIFY_WITH_TIMEOUT(!isOverlayShown(), 4000);

    // Deleting asks first; cancelling sends nothing.
    click(child<QWidget>(page, "deleteButton"));
    QVERIFY(answerConfirm(false));
    QVERIFY(dialogsGone());
    QVERIFY(m_ui->fake().requests("product.delete").isEmpty());
    click(child<QWidget>(page, "deleteButton"));
    QCOMPARE(confirmText("confirmTitle"), QStringLiteral("删除商品"));
    QCOMPARE(confirmText("confirmMessage"), QStringLiteral("此操作无法撤销，是否确认删除选中商品？"));
    // With every product selected the back-end deletes those not loaded too: it keeps only the
    // exceptions.
    const bool all = before.check_all;
    if (all) {
        QJsonArray left;
        for (const QJsonValue &product : products(5)) {
            if (kept.contains(product.toObject().value("id").toInteger()))
                left.append(product);
        }
        m_ui->fake().setReply("product.search", ::page(left, left.size()));
    }
    QVERIFY(answerConfirm(true));
    QVERIFY(m_ui->fake().waitForRequest("product.delete"));
    QCOMPARE(sentFields(m_ui->fake().lastRequest("product.delete")),
             QStringList({"method=product.delete", "product_cate=6", "product_tag=0"}) + selectionFields);
    QTRY_COMPARE(shownIds(page), kept);
    QTRY_VERIFY(!isOverlayShown());
    // Ticked ones: the list is not reloaded, the total goes down by the rows that went, and
    // none of them stays ticked. With every product selected page 1 comes again, with the
    // back-end's total, and nothing is selected.
    int firstPages = 0;
    for (const ReceivedRequest &request : m_ui->fake().requests("product.search"))
        firstPages += sentFields(request).contains("page=1");
    QCOMPARE(firstPages, all ? 2 : 1);
    const qint64 total = all ? kept.size() : 30 - (5 - kept.size());
    QCOMPARE(page->total(), total);
    QCOMPARE(page->selection(), SelectionState());
    QCOMPARE(child<EmptyStateView>(page, "productEmpty")->isVisible(), kept.isEmpty());
    if (!kept.isEmpty())
        QCOMPARE(child<TextLabel>(page, "productCounter")->text(),
                 QStringLiteral("共发现 %1/%2 个商品").arg(kept.size()).arg(total));
}

void TestProductListPage::pageAnsweredAfterSelectAllDelete()
{
    ProductListPage *page = openPage({}, products(10), 25);
    QVERIFY(page);
    // Page 2 is asked for and held.
    m_ui->fake().holdReplies("product.search");
    QScrollBar *bar = page->scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    QVERIFY(m_ui->fake().waitForHeld("product.search"));
    QCOMPARE(sentFields(m_ui->fake().lastRequest("product.search")).at(1), QStringLiteral("page=2"));
    m_ui->fake().holdReplies("product.search", false);

    // Everything but product 3 is deleted, answered at once; the back-end keeps product 3 alone.
    clickBox(child<LabelledCheckbox>(page, "selectAllBox"));
    clickBox(page->cardOf(3)->box());
    click(child<QWidget>(page, "deleteButton"));
    QVERIFY(answerConfirm(true));
    QVERIFY(m_ui->fake().waitForRequest("product.delete"));

    // Page 2 answers after the delete: none of its cards comes, and the count is the reload's.
    m_ui->fake().queueReplies("product.search", {json(QJsonObject{{"code", 0}, {"msg", ""}, {"total", 25},
                                                                  {"product_list", products(10, 11)}})});
    m_ui->fake().setReply("product.search", ::page(products(1, 3), 1));
    m_ui->fake().releaseHeld("product.search");
    QTRY_COMPARE(m_ui->fake().heldCount(), 0);
    QTRY_VERIFY(!isOverlayShown());
    QTest::qWait(200);
    QCOMPARE(shownIds(page), QList<qint64>{3});
    QVERIFY(!page->cardOf(11));
    QCOMPARE(page->total(), 1);
    QCOMPARE(child<TextLabel>(page, "productCounter")->text(), QStringLiteral("共发现 1/1 个商品"));
    QVERIFY(page->selection().isEmpty());
    QCOMPARE(m_ui->fake().requests("product.search").size(), 3);
    QCOMPARE(sentFields(m_ui->fake().lastRequest("product.search")).at(1), QStringLiteral("page=1"));
}

void TestProductListPage::refusedDeleteKeepsEverything()
{
    ProductListPage *page = openPage({}, products(3), 3);
    QVERIFY(page);
    clickBox(page->cardOf(2)->box());
    m_ui->fake().setReply("product.delete", QJsonObject(), 1, "商品正在发布中");
    click(child<QWidget>(page, "deleteButton"));
    QVERIFY(answerConfirm(true));
    QTRY_COMPARE(overlayContent(), OverlayContent::ErrorToast);
    QCOMPARE(overlayText(), QStringLiteral("商品正在发布中"));
    QCOMPARE(shownIds(page), (QList<qint64>{1, 2, 3}));
    QCOMPARE(page->selection().check_ids, QList<qint64>{2});
}

void TestProductListPage::cardWithoutPicture()
{
    // "(>_<)" is drawn at 24 pixels on a product card: the width of its grey text says so.
    ProductListPage *page = openPage({}, products(3), 3);
    QVERIFY(page);
    auto *picture = child<PackagePicture>(page->cardOf(3), "productPicture");
    QVERIFY(picture->showsPlaceholder());
    const QImage drawn = picture->grab().toImage();
    // The rounded corners are left out.
    const int edge = 4;
    const QRgb background = drawn.pixel(drawn.width() / 2, edge);
    int left = drawn.width();
    int right = -1;
    for (int y = edge; y < drawn.height() - edge; ++y) {
        for (int x = edge; x < drawn.width() - edge; ++x) {
            if (drawn.pixel(x, y) != background) {
                left = qMin(left, x);
                right = qMax(right, x);
            }
        }
    }
    QFont font = picture->font();
    font.setPixelSize(24);
    const int expected = QFontMetrics(font).tightBoundingRect(QStringLiteral("(>_<)")).width();
    QVERIFY2(qAbs((right - left + 1) - expected) <= 3,
             qPrintable(QStringLiteral("drawn %1 wide, 24 px text is %2").arg(right - left + 1).arg(expected)));
}

void TestProductListPage::nothingSelected()
{
    // An empty first page shows the placeholder and asks for nothing more.
    ProductListPage *page = openPage({}, {}, 0);
    QVERIFY(page);
    QVERIFY(child<EmptyStateView>(page, "productEmpty")->isVisible());
    QCOMPARE(child<EmptyStateView>(page, "productEmpty")->title(), QStringLiteral("暂无商品，点击右上角按钮导入商品。"));
    QVERIFY(!child<TextLabel>(page, "productCounter")->isVisible());
    click(child<QPushButton>(page, "publishButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("请选择商品"));
    QCOMPARE(overlayContent(), OverlayContent::ErrorToast);
    QVERIFY(!topDialog());
    QTest::qWait(200);
    QCOMPARE(m_ui->fake().requests("product.search").size(), 1);

    // The import action opens the import dialog and leaves the list as it is.
    tapAwayToast();
    click(child<TapArea>(page, "importButton"));
    QTRY_VERIFY(topDialog() && topDialog()->objectName() == QStringLiteral("productImportDialog"));
    QCOMPARE(child<TapArea>(page, "importButton")->toolTip(), QStringLiteral("导入商品"));
}

QTEST_MAIN(TestProductListPage)
#include "tst_product_list_page.moc"

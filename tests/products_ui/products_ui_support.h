#pragma once

#include "servers_ui/servers_ui_fixture.h"

#include "common/lists/empty_state_view.h"
#include "common/navigation/navigation.h"

#include <QJsonArray>

// Helpers of the product screen tests.
namespace ProductsTest {

// n products from firstId on, each in category 7 and tag 9; every third without a picture.
inline QJsonArray products(int n, int firstId = 1)
{
    QJsonArray list;
    for (int i = 0; i < n; ++i) {
        const int id = firstId + i;
        list.append(QJsonObject{{"id", id},
                                {"image", i % 3 == 2 ? QString() : QStringLiteral("http://127.0.0.1:9/p%1.png").arg(id)},
                                {"title", QStringLiteral("商品%1").arg(id)},
                                {"min_price", 10 + id},
                                {"max_price", i % 2 == 0 ? 10 + id : 20 + id},
                                {"currency", "USD"},
                                {"stock_quantity", 100},
                                {"sku", QStringLiteral("SKU-%1").arg(id)},
                                {"cate_list", QJsonArray{QJsonObject{{"id", 7}, {"name", "服装"}}}},
                                {"tag_list", QJsonArray{QJsonObject{{"id", 9}, {"name", "热卖"}}}}});
    }
    return list;
}

inline QJsonObject page(const QJsonArray &products, qint64 total)
{
    return QJsonObject{{"total", total}, {"product_list", products}};
}

inline QJsonArray websites(std::initializer_list<qint64> ids)
{
    QJsonArray list;
    for (qint64 id : ids)
        list.append(QJsonObject{{"id", id},
                                {"title", QStringLiteral("网站%1").arg(id)},
                                {"domain", QJsonArray{QStringLiteral("s%1.example.com").arg(id),
                                                      QStringLiteral("www.s%1.example.com").arg(id)}}});
    return list;
}

// The confirmation on top: confirmed or cancelled by its buttons.
inline bool answerConfirm(bool confirm)
{
    auto *alert = waitForDialog<AlertDialog>("confirmDialog");
    if (!alert)
        return false;
    auto *button = child<QPushButton>(alert, confirm ? "confirmButton" : "cancelButton");
    if (!button)
        return false;
    click(button);
    return true;
}

inline QString confirmText(const char *name)
{
    auto *alert = waitForDialog<AlertDialog>("confirmDialog");
    auto *label = alert ? child<TextLabel>(alert, name) : nullptr;
    return label ? label->text() : QString();
}

// Waits until a one-second poll has sent count more requests of method (so that the replies
// before the last have been handled).
inline bool waitForTicks(FakeBackend &fake, const QString &method, int count = 2)
{
    const qsizetype before = fake.requests(method).size();
    return QTest::qWaitFor([&] { return fake.requests(method).size() >= before + count; }, 6000);
}

// Holds the poll's next request of method across two ticks: true when no tick sent another
// meanwhile. It stays held; the caller releases it.
inline bool noTickWhileHeld(FakeBackend &fake, const QString &method)
{
    fake.holdReplies(method);
    if (!fake.waitForHeld(method))
        return false;
    const qsizetype sent = fake.requests(method).size();
    QTest::qWait(2300);
    fake.holdReplies(method, false);
    return fake.requests(method).size() == sent && fake.heldCount(method) == 1;
}

} // namespace ProductsTest

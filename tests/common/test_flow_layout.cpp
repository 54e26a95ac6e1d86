// The wrapping row layout: where items land at a given width, the height that follows from the
// width, and items wider than the whole row.
#include "common/style/flow_layout.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace {
// An item that asks for its width but can be made narrower, as a label that elides.
class Item final : public QWidget
{
public:
    Item(int width, int height) : m_hint(width, height)
    {
        setMinimumSize(10, height);
        setMaximumHeight(height);
    }
    QSize sizeHint() const override { return m_hint; }

private:
    QSize m_hint;
};

QWidget *fixedItem(int width, int height)
{
    return new Item(width, height);
}
} // namespace

class TestFlowLayout final : public QObject
{
    Q_OBJECT

private slots:
    void wrapsAtTheRightEdge_data();
    void wrapsAtTheRightEdge();
    void hiddenItemsTakeNoPlace();
    void clearDeletesTheWidgets();
};

void TestFlowLayout::wrapsAtTheRightEdge_data()
{
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<QPoint>>("places");
    QTest::addColumn<int>("height");

    // Spacing 8 both ways, items 20 high.
    QTest::newRow("one row") << QList<int>{50, 50} << 200 << QList<QPoint>{{0, 0}, {58, 0}} << 20;
    QTest::newRow("exactly fits") << QList<int>{96, 96} << 200 << QList<QPoint>{{0, 0}, {104, 0}} << 20;
    QTest::newRow("one pixel short") << QList<int>{96, 97} << 200 << QList<QPoint>{{0, 0}, {0, 28}} << 48;
    QTest::newRow("three rows") << QList<int>{150, 150, 30, 150}
                                << 200 << QList<QPoint>{{0, 0}, {0, 28}, {158, 28}, {0, 56}} << 76;
    // An item wider than the row gets a row of its own, cut to the width.
    QTest::newRow("too wide") << QList<int>{40, 300, 40} << 200 << QList<QPoint>{{0, 0}, {0, 28}, {0, 56}} << 76;
    QTest::newRow("empty") << QList<int>{} << 200 << QList<QPoint>{} << 0;
}

void TestFlowLayout::wrapsAtTheRightEdge()
{
    QFETCH(QList<int>, widths);
    QFETCH(int, width);
    QFETCH(QList<QPoint>, places);
    QFETCH(int, height);

    QWidget host;
    auto *flow = new FlowLayout(&host, 8, 8);
    QList<QWidget *> items;
    for (int itemWidth : widths) {
        items.append(fixedItem(itemWidth, 20));
        flow->addWidget(items.last());
    }
    QCOMPARE(flow->heightForWidth(width), height);
    flow->setGeometry(QRect(0, 0, width, height));
    for (qsizetype i = 0; i < items.size(); ++i) {
        QCOMPARE(items[i]->pos(), places[i]);
        QVERIFY2(items[i]->geometry().right() < width, "an item passes the right edge");
    }
}

void TestFlowLayout::hiddenItemsTakeNoPlace()
{
    QWidget host;
    auto *flow = new FlowLayout(&host, 8, 8);
    QWidget *first = fixedItem(150, 20);
    QWidget *second = fixedItem(150, 20);
    QWidget *third = fixedItem(30, 20);
    flow->addWidget(first);
    flow->addWidget(second);
    flow->addWidget(third);
    host.resize(200, 100);
    host.show();
    second->hide();
    QCOMPARE(flow->heightForWidth(200), 20);
    flow->setGeometry(QRect(0, 0, 200, 100));
    QCOMPARE(third->pos(), QPoint(158, 0));
}

void TestFlowLayout::clearDeletesTheWidgets()
{
    QWidget host;
    auto *flow = new FlowLayout(&host);
    QPointer<QWidget> item = fixedItem(10, 10);
    flow->addWidget(item);
    flow->clear();
    QCOMPARE(flow->count(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(item.isNull());
}

QTEST_MAIN(TestFlowLayout)
#include "test_flow_layout.moc"

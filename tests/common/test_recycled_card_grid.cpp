// The recycled card grid over a row store: only the cards in or near view exist however many
// rows there are, a card rebound to another row acts on that row, what was typed on a card comes
// back from the store after its row scrolled away, rows put above the view keep what shows in
// place (and a focused card leaving does not scroll the view back), removed rows leave at once,
// and a card pressed while the list scrolls is not handed another row before the release.
#include "base/list_rows.h"
#include "common/lists/recycled_card_grid.h"
#include "common/style/tap_area.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {
constexpr int kTileHeight = 50;
constexpr int kSpacing = 10;
constexpr int kPitch = kTileHeight + kSpacing;

QList<QJsonObject> records(qint64 first, qint64 last)
{
    QList<QJsonObject> out;
    for (qint64 id = first; id <= last; ++id)
        out.append(QJsonObject{{"id", id}, {"name", QStringLiteral("行%1").arg(id)}});
    return out;
}

// A screen in small: a store, a scroll area 300 high, and cards of one text box each that keep
// what is typed in the row's draft and tell which row they act on.
struct Fixture
{
    enum class Cards { TextBoxes, TapAreas, Buttons };

    explicit Fixture(bool keepView = false, Cards kind = Cards::TextBoxes) : kind(kind)
    {
        area.resize(400, 300);
        area.setWidgetResizable(false);
        grid = new RecycledCardGrid(&rows, {
                                               .metrics = {.maxTileWidth = 1000,
                                                           .tileHeight = kTileHeight,
                                                           .spacing = kSpacing},
                                               .rowsAround = 2,
                                               .makeCard = [this] { return makeCard(); },
                                               .bind = [this](QWidget *card, int row) { bind(card, row); },
                                               .moreCell = RecycledCardGridOptions::MoreCell::Row,
                                               .keepViewOnPrepend = keepView,
                                           });
        area.setWidget(grid);
        grid->setScrollArea(&area);
        area.show();
    }

    QWidget *makeCard()
    {
        ++made;
        // A card bound to no row acts on nothing, as the screens' cards do.
        if (kind == Cards::TapAreas) {
            auto *area = new TapArea;
            area->setTapAction([this, area] {
                if (const qint64 key = grid->keyOf(area); key != 0)
                    acted.append(key);
            });
            return area;
        }
        if (kind == Cards::Buttons) {
            auto *button = new QPushButton(QStringLiteral("停止"));
            QObject::connect(button, &QPushButton::clicked, button, [this, button] {
                if (const qint64 key = grid->keyOf(button); key != 0)
                    acted.append(key);
            });
            return button;
        }
        auto *box = new QLineEdit;
        QObject::connect(box, &QLineEdit::textEdited, box, [this, box](const QString &text) {
            rows.setDraft(grid->keyOf(box), QStringLiteral("typed"), text);
        });
        QObject::connect(box, &QLineEdit::returnPressed, box, [this, box] { acted.append(grid->keyOf(box)); });
        return box;
    }

    void bind(QWidget *card, int row)
    {
        if (kind != Cards::TextBoxes)
            return;
        auto *box = static_cast<QLineEdit *>(card);
        const qint64 id = rows.keyAt(row);
        const QJsonValue typed = rows.draft(id, QStringLiteral("typed"));
        box->setText(typed.isString() ? typed.toString() : rows.at(row).value("name").toString());
    }

    QLineEdit *box(qint64 id) const { return qobject_cast<QLineEdit *>(grid->card(id)); }
    void scrollTo(int value)
    {
        area.verticalScrollBar()->setValue(value);
        QCoreApplication::processEvents();
    }

    Cards kind;
    ListRows rows;
    QScrollArea area;
    RecycledCardGrid *grid = nullptr;
    int made = 0;
    QList<qint64> acted;
};
} // namespace

class TestRecycledCardGrid final : public QObject
{
    Q_OBJECT

private slots:
    void keepsOnlyTheCardsNearView();
    void reboundCardActsOnItsNewRow();
    void typedTextFollowsTheRowNotTheCard();
    void rowsPutAboveKeepTheViewInPlace();
    void rowsPutAboveAHiddenGridKeepTheView();
    void removedRowsLeaveAtOnce();
    void pressedCardKeepsItsRowUntilReleased();
    void pressedCardWhoseRowGoesActsOnNothing_data();
    void pressedCardWhoseRowGoesActsOnNothing();
};

void TestRecycledCardGrid::keepsOnlyTheCardsNearView()
{
    Fixture screen;
    screen.rows.append(records(1, 2000));
    QCoreApplication::processEvents();
    QCOMPARE(screen.grid->height(), 2000 * kPitch + 44);
    // 300 high: 5 rows show, 2 more each side.
    const int bound = 300 / kPitch + 1 + 2 * 2 + 1;
    QVERIFY(screen.grid->cards().size() <= bound);
    QVERIFY(screen.box(1));
    for (int value = 0; value < 2000 * kPitch; value += 997)
        screen.scrollTo(value);
    screen.scrollTo(screen.area.verticalScrollBar()->maximum());
    QVERIFY(screen.box(2000));
    QCOMPARE(screen.box(2000)->geometry().top(), 1999 * kPitch);
    QVERIFY(!screen.box(1));
    QVERIFY2(screen.made <= bound + 1, qPrintable(QString::number(screen.made)));
    QVERIFY(screen.grid->moreCellInView());
}

void TestRecycledCardGrid::reboundCardActsOnItsNewRow()
{
    Fixture screen;
    screen.rows.append(records(1, 500));
    QCoreApplication::processEvents();
    QLineEdit *first = screen.box(1);
    QVERIFY(first);
    screen.scrollTo(200 * kPitch);
    // The same widget now shows another row, and acts on that one.
    QVERIFY(!screen.box(1));
    const qint64 now = screen.grid->keyOf(first);
    QVERIFY(now > 100);
    QCOMPARE(first->text(), QStringLiteral("行%1").arg(now));
    QTest::keyClick(first, Qt::Key_Return);
    QCOMPARE(screen.acted, (QList<qint64>{now}));
}

void TestRecycledCardGrid::typedTextFollowsTheRowNotTheCard()
{
    Fixture screen;
    screen.rows.append(records(1, 500));
    QCoreApplication::processEvents();
    screen.box(2)->setFocus();
    QTRY_VERIFY(screen.box(2)->hasFocus());
    QTest::keyClicks(screen.box(2), QStringLiteral(" unsaved"));
    const QString typed = screen.box(2)->text();
    screen.scrollTo(300 * kPitch);
    // The focused card leaving does not pull the view back to another card.
    QCOMPARE(screen.area.verticalScrollBar()->value(), 300 * kPitch);
    // The card that held it shows its new row's own text, not what was typed on row 2.
    for (QWidget *card : screen.grid->cards())
        QVERIFY(!static_cast<QLineEdit *>(card)->text().contains(QStringLiteral("unsaved")));
    // A new record of the row keeps the draft; coming back shows it.
    screen.rows.replace(QJsonObject{{"id", 2}, {"name", "改名"}});
    screen.scrollTo(0);
    QCOMPARE(screen.box(2)->text(), typed);
}

void TestRecycledCardGrid::rowsPutAboveKeepTheViewInPlace()
{
    Fixture screen(true);
    screen.rows.append(records(100, 300));
    QCoreApplication::processEvents();
    screen.scrollTo(50 * kPitch + 7);
    const int shownTop = screen.box(150)->mapTo(&screen.area, QPoint()).y();
    screen.rows.prepend(records(1, 3));
    QCoreApplication::processEvents();
    QCOMPARE(screen.area.verticalScrollBar()->value(), 53 * kPitch + 7);
    QCOMPARE(screen.box(150)->mapTo(&screen.area, QPoint()).y(), shownTop);
}

void TestRecycledCardGrid::rowsPutAboveAHiddenGridKeepTheView()
{
    // The screen is covered by another one (hidden) while rows come at the top: shown again,
    // it shows what it showed, at the end of the list too.
    Fixture screen(true);
    screen.rows.append(records(100, 300));
    QCoreApplication::processEvents();
    screen.scrollTo(screen.area.verticalScrollBar()->maximum());
    const int before = screen.area.verticalScrollBar()->value();
    const int shownTop = screen.box(300)->mapTo(&screen.area, QPoint()).y();
    screen.area.hide();
    screen.rows.prepend(records(1, 3));
    QCoreApplication::processEvents();
    screen.area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen.area));
    QCoreApplication::processEvents();
    QCOMPARE(screen.area.verticalScrollBar()->value(), before + 3 * kPitch);
    QCOMPARE(screen.box(300)->mapTo(&screen.area, QPoint()).y(), shownTop);
}

void TestRecycledCardGrid::removedRowsLeaveAtOnce()
{
    Fixture screen;
    screen.rows.append(records(1, 50));
    QCoreApplication::processEvents();
    QPointer<QLineEdit> third = screen.box(3);
    QVERIFY(third && third->isVisible());
    QSet<qint64> gone;
    for (qint64 id = 1; id <= 40; ++id)
        gone.insert(id);
    screen.rows.removeAll(gone);
    // Before any layout pass: the card of a gone row is hidden and bound to nothing.
    QVERIFY(!screen.box(3));
    QVERIFY(third && !third->isVisible());
    QCOMPARE(screen.grid->keyOf(third), 0);
    QCoreApplication::processEvents();
    QCOMPARE(screen.box(41)->geometry().top(), 0);
    QCOMPARE(screen.grid->height(), 10 * kPitch + 44);
}

void TestRecycledCardGrid::pressedCardKeepsItsRowUntilReleased()
{
    // The button goes down on row 1 and the list scrolls far (a wheel turned during the press):
    // the release reaches the card that took the press, which must not act on another row.
    Fixture screen(false, Fixture::Cards::TapAreas);
    screen.rows.append(records(1, 500));
    QCoreApplication::processEvents();
    QVERIFY(QTest::qWaitForWindowExposed(&screen.area));
    QWidget *pressed = screen.grid->card(1);
    QVERIFY(pressed);
    const QPoint spot = pressed->mapTo(&screen.area, QPoint(20, 20));
    QTest::mouseMove(&screen.area, spot);
    QTest::mousePress(&screen.area, Qt::LeftButton, {}, spot);
    screen.scrollTo(200 * kPitch);
    QCOMPARE(screen.grid->keyOf(pressed), 1);
    QCOMPARE(screen.grid->card(1), pressed);
    // The rows in view have cards of their own.
    QVERIFY(screen.grid->card(202));
    QVERIFY(screen.grid->card(202) != pressed);
    QTest::mouseRelease(&screen.area, Qt::LeftButton, {}, spot);
    QCOMPARE(screen.acted, QList<qint64>{});

    // Once let go, the card goes back to the others at the next scroll.
    screen.scrollTo(201 * kPitch);
    QVERIFY(!screen.grid->card(1));
    // A tap in view acts on the row under it.
    QWidget *shown = screen.grid->card(203);
    QVERIFY(shown);
    QTest::mouseClick(shown, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(screen.acted, QList<qint64>{203});
}

void TestRecycledCardGrid::pressedCardWhoseRowGoesActsOnNothing_data()
{
    QTest::addColumn<bool>("buttons");
    QTest::addColumn<bool>("byKey");
    QTest::newRow("tap area, mouse") << false << false;
    QTest::newRow("button, mouse") << true << false;
    QTest::newRow("button, Space") << true << true;
}

void TestRecycledCardGrid::pressedCardWhoseRowGoesActsOnNothing()
{
    // Pressed on row 1; before the release row 1 leaves and row 4 takes its place (a refresh
    // replacing the rows): the release acts on no row, least of all on row 4.
    QFETCH(bool, buttons);
    QFETCH(bool, byKey);
    Fixture screen(false, buttons ? Fixture::Cards::Buttons : Fixture::Cards::TapAreas);
    screen.rows.append(records(1, 3));
    QCoreApplication::processEvents();
    QVERIFY(QTest::qWaitForWindowExposed(&screen.area));
    screen.area.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&screen.area));
    QWidget *pressed = screen.grid->card(1);
    QVERIFY(pressed);
    const QPoint spot = pressed->mapTo(&screen.area, QPoint(20, 20));
    if (byKey) {
        pressed->setFocus();
        QTRY_VERIFY(pressed->hasFocus());
        QTest::keyPress(pressed, Qt::Key_Space);
    } else {
        // The release goes to the widget that took the press, as Qt sends it.
        QTest::mouseMove(&screen.area, spot);
        QTest::mousePress(pressed, Qt::LeftButton, {}, QPoint(20, 20));
    }
    screen.rows.replaceAll(records(2, 4));
    screen.rows.move(4, 0);
    QCoreApplication::processEvents();
    QWidget *taking = screen.grid->card(4);
    QVERIFY(taking);
    QCOMPARE(taking->geometry().top(), 0);
    if (byKey)
        QTest::keyRelease(pressed, Qt::Key_Space);
    else
        QTest::mouseRelease(pressed, Qt::LeftButton, {}, QPoint(20, 20));
    QCoreApplication::processEvents();
    QCOMPARE(screen.acted, QList<qint64>{});
    // Row 4 has a card of its own; the pressed one showed no row meanwhile.
    QVERIFY(taking != pressed);
    QCOMPARE(screen.grid->keyOf(pressed), 0);
    QVERIFY(!pressed->isVisible());

    // Let go, the card goes back to the others: the next row takes it, and acts on that row.
    const int made = screen.made;
    screen.rows.append(records(5, 5));
    QCoreApplication::processEvents();
    QCOMPARE(screen.made, made);
    QCOMPARE(screen.grid->card(5), pressed);
    QTest::mouseClick(screen.grid->card(5), Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(screen.acted, QList<qint64>{5});
}

QTEST_MAIN(TestRecycledCardGrid)
#include "test_recycled_card_grid.moc"

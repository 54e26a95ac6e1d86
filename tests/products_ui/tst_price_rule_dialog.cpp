// The price rule dialog against the fake back-end: its own site search, ticking by box and by
// typing (the box always shows the rule), what the price inputs accept, the joined rule texts
// and the selection sent on, rules kept with their website while its card shows another, a
// second press of "提交" while the first is on its way, and the refusals.
#include "products_ui_support.h"

#include "base/list_rows.h"
#include "common/forms/labelled_checkbox.h"
#include "common/lists/recycled_card_grid.h"
#include "products/ui/price_rule_dialog.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>

using namespace ProductsTest;

namespace {
// The card of a website while it is in or near view.
QWidget *cellOf(PriceRuleDialog *dialog, qint64 id)
{
    return dialog->siteCards()->card(id);
}

LabelledCheckbox *boxOf(PriceRuleDialog *dialog, qint64 id)
{
    return child<LabelledCheckbox>(cellOf(dialog, id), "websiteBox");
}

TextInput *inputOf(PriceRuleDialog *dialog, qint64 id, const char *name)
{
    return child<TextInput>(cellOf(dialog, id), name);
}

// Types the keys one by one, as a person does (refused keys leave the text as it was).
void typeKeys(TextInput *input, const QString &keys)
{
    input->editor()->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(input->editor(), Qt::Key_End);
    QTest::keyClicks(input->editor(), keys);
}

void clearInput(TextInput *input)
{
    typeInto(input, QString());
}
} // namespace

class TestPriceRuleDialog final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rulesAndSubmit();
    void boxShowsTheRule_data();
    void boxShowsTheRule();
    void rulesStayWithTheirWebsite();
    void secondPressSendsNothing();
    void refusals();
    void withoutWebsites_data();
    void withoutWebsites();

private:
    PriceRuleDialog *openDialog(const QJsonArray &sites, const QJsonArray &check = {1},
                                const QJsonArray &uncheck = {}, qint64 cate = 0, qint64 tag = 0);
    std::unique_ptr<ServersUiFixture> m_ui;
    std::shared_ptr<Outcome<bool>> m_closed;
};

void TestPriceRuleDialog::init()
{
    m_ui = std::make_unique<ServersUiFixture>();
    QVERIFY(m_ui->ready());
}

void TestPriceRuleDialog::cleanup()
{
    m_closed.reset();
    m_ui.reset();
}

PriceRuleDialog *TestPriceRuleDialog::openDialog(const QJsonArray &sites, const QJsonArray &check,
                                                 const QJsonArray &uncheck, qint64 cate, qint64 tag)
{
    m_ui->fake().setReply("web.search", QJsonObject{{"web_list", sites}});
    m_closed = startVoid(DialogLauncher::openPriceRuleDialog(check, uncheck, cate, tag));
    auto *dialog = waitForDialog<PriceRuleDialog>();
    if (!dialog || !QTest::qWaitFor([&] {
            return dialog->websites().size() == sites.size() && !isOverlayShown() &&
                   (sites.isEmpty() || cellOf(dialog, sites.first().toObject().value("id").toInteger()));
        }))
        return nullptr;
    return dialog;
}

void TestPriceRuleDialog::rulesAndSubmit()
{
    // A selection made with select-all arrives as exceptions only and is sent on unchanged.
    PriceRuleDialog *dialog = openDialog(websites({21, 22, 23}), {}, {4, 6}, 3, 0);
    QVERIFY(dialog);
    QCOMPARE(sentFields(m_ui->fake().lastRequest("web.search")),
             (QStringList{"method=web.search", "status=1", "status=2", "gid=", "host_id=", "keyword="}));
    QCOMPARE(child<TextLabel>(cellOf(dialog, 22), "websiteTitle")->text(), QStringLiteral("网站22"));
    QCOMPARE(child<TextLabel>(cellOf(dialog, 22), "websiteDomain")->text(), QStringLiteral("s22.example.com"));
    QCOMPARE(inputOf(dialog, 22, "diffInput")->lineEdit()->placeholderText(), QStringLiteral("1或-1"));
    QCOMPARE(inputOf(dialog, 22, "rateInput")->lineEdit()->placeholderText(), QStringLiteral("1.2或0.8"));
    QCOMPARE(cellOf(dialog, 21)->height(), 130);

    // Typing ticks, clearing unticks; keys that would make no number are refused.
    typeKeys(inputOf(dialog, 22, "diffInput"), "5a");
    QCOMPARE(inputOf(dialog, 22, "diffInput")->text(), QStringLiteral("5"));
    QVERIFY(boxOf(dialog, 22)->value());
    typeKeys(inputOf(dialog, 22, "rateInput"), "1.2.");
    QCOMPARE(inputOf(dialog, 22, "rateInput")->text(), QStringLiteral("1.2"));
    typeKeys(inputOf(dialog, 23, "diffInput"), "-3");
    QVERIFY(boxOf(dialog, 23)->value());
    typeKeys(inputOf(dialog, 23, "rateInput"), "2");
    clearInput(inputOf(dialog, 23, "diffInput"));
    QVERIFY(!boxOf(dialog, 23)->value());
    clickBox(boxOf(dialog, 21));
    shoot(&m_ui->window(), "price_rule_dialog");

    click(child<QPushButton>(dialog, "submitButton"));
    QVERIFY(m_ui->fake().waitForRequest("product.cron.add"));
    QCOMPARE(sentFields(m_ui->fake().lastRequest("product.cron.add")),
             (QStringList{"method=product.cron.add", "type=publish", "web_list=21", "web_list=22",
                          "price_list=21-0-1", "price_list=22-5-1.2", "product_cate=3", "product_tag=0",
                          "product_un_check=4", "product_un_check=6"}));
    QTRY_VERIFY(m_closed->done);
    QCOMPARE(overlayContent(), OverlayContent::SuccessToast);
    QCOMPARE(overlayText(), QStringLiteral("已成功加入发布任务"));
    QVERIFY(!topDialog());
}

void TestPriceRuleDialog::boxShowsTheRule_data()
{
    // Steps on the first website: "diff:K" and "rate:K" type the keys K at the end of an input,
    // "diff:" and "rate:" clear it, "box" clicks the box.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("priceRule");
    QTest::newRow("type 5, untick, type 0") << QStringList{"diff:5", "box", "diff:0"} << true << "21-50-1";
    QTest::newRow("type both, clear 原价乘, tick, clear 原价加")
        << QStringList{"diff:5", "rate:1.2", "rate:", "box", "diff:"} << false << "";
}

void TestPriceRuleDialog::boxShowsTheRule()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, ticked);
    QFETCH(QString, priceRule);

    PriceRuleDialog *dialog = openDialog(websites({21, 22}));
    QVERIFY(dialog);
    for (const QString &step : std::as_const(steps)) {
        if (step == u"box") {
            clickBox(boxOf(dialog, 21));
        } else {
            const QString keys = step.section(u':', 1);
            TextInput *input = inputOf(dialog, 21, step.startsWith(u"diff") ? "diffInput" : "rateInput");
            if (keys.isEmpty())
                clearInput(input);
            else
                typeKeys(input, keys);
        }
        QVERIFY2(boxOf(dialog, 21)->value() == dialog->rules().rule(21)->check, qPrintable(step));
    }
    QCOMPARE(boxOf(dialog, 21)->value(), ticked);

    // What is sent is exactly what the boxes show.
    QStringList shownTicked;
    for (qint64 id : {21, 22}) {
        if (boxOf(dialog, id)->value())
            shownTicked.append("web_list=" + QString::number(id));
    }
    click(child<QPushButton>(dialog, "submitButton"));
    if (shownTicked.isEmpty()) {
        QTRY_COMPARE(overlayText(), QStringLiteral("请选择网站"));
        QCOMPARE(overlayContent(), OverlayContent::ErrorToast);
        QVERIFY(m_ui->fake().requests("product.cron.add").isEmpty());
        QVERIFY(priceRule.isEmpty());
        return;
    }
    QVERIFY(m_ui->fake().waitForRequest("product.cron.add"));
    const QStringList sent = sentFields(m_ui->fake().lastRequest("product.cron.add"));
    QCOMPARE(sent.filter(QRegularExpression("^web_list=")), shownTicked);
    QCOMPARE(sent.filter(QRegularExpression("^price_list=")), QStringList{"price_list=" + priceRule});
    QTRY_VERIFY(m_closed->done);
}

void TestPriceRuleDialog::rulesStayWithTheirWebsite()
{
    // 300 websites: typed on the second, ticked on the third, then scrolled to the end.
    QJsonArray sites;
    for (qint64 id = 1; id <= 300; ++id)
        sites.append(websites({id}).first());
    PriceRuleDialog *dialog = openDialog(sites);
    QVERIFY(dialog);
    typeKeys(inputOf(dialog, 2, "diffInput"), "5");
    clickBox(boxOf(dialog, 3));
    const QList<QWidget *> madeAtTop = dialog->siteCards()->cards();
    QScrollBar *bar = child<QScrollArea>(dialog, "websiteScroll")->verticalScrollBar();
    QTRY_VERIFY_WITH_TIMEOUT((bar->setValue(bar->maximum()), cellOf(dialog, 300)), 15000);
    QVERIFY(!cellOf(dialog, 2));
    // Far fewer cards exist than websites.
    QVERIFY(dialog->findChildren<QWidget *>("websiteCell").size() < 60);
    shoot(&m_ui->window(), "price_rule_dialog_scrolled");
    // The screenshot lays the window out anew (the scroll bar takes its width: fewer columns).
    QTRY_VERIFY((bar->setValue(bar->maximum()), cellOf(dialog, 300) && bar->value() == bar->maximum()));
    const QList<QWidget *> shown = dialog->siteCards()->cards();

    // A card first made for a top row shows its new website and nothing typed on another.
    QWidget *rebound = nullptr;
    for (QWidget *card : shown) {
        if (madeAtTop.contains(card))
            rebound = card;
    }
    QVERIFY(rebound);
    const qint64 id = dialog->siteCards()->keyOf(rebound);
    QVERIFY2(id > 250, qPrintable(QStringLiteral("bound to %1 of %2 cards, scrolled %3 of %4")
                                      .arg(id)
                                      .arg(shown.size())
                                      .arg(bar->value())
                                      .arg(bar->maximum())));
    QCOMPARE(child<TextLabel>(rebound, "websiteTitle")->text(), QStringLiteral("网站%1").arg(id));
    QCOMPARE(child<TextLabel>(rebound, "websiteDomain")->text(), QStringLiteral("s%1.example.com").arg(id));
    QCOMPARE(child<TextInput>(rebound, "diffInput")->text(), QString());
    QCOMPARE(child<TextInput>(rebound, "rateInput")->text(), QString());
    QVERIFY(!child<LabelledCheckbox>(rebound, "websiteBox")->value());
    // Typed into, it ticks its website.
    typeKeys(child<TextInput>(rebound, "rateInput"), "0.8");
    QVERIFY(child<LabelledCheckbox>(rebound, "websiteBox")->value());

    // Back at the top, the first websites show what was typed and ticked on them.
    QTRY_VERIFY((bar->setValue(0), cellOf(dialog, 2)));
    QCOMPARE(inputOf(dialog, 2, "diffInput")->text(), QStringLiteral("5"));
    QCOMPARE(inputOf(dialog, 2, "rateInput")->text(), QString());
    QVERIFY(boxOf(dialog, 2)->value());
    QVERIFY(boxOf(dialog, 3)->value());
    QVERIFY(!boxOf(dialog, 1)->value());
    QCOMPARE(inputOf(dialog, 1, "diffInput")->text(), QString());

    click(child<QPushButton>(dialog, "submitButton"));
    QVERIFY(m_ui->fake().waitForRequest("product.cron.add"));
    const QStringList sent = sentFields(m_ui->fake().lastRequest("product.cron.add"));
    QCOMPARE(sent.filter(QRegularExpression("^web_list=")),
             (QStringList{"web_list=2", "web_list=3", "web_list=" + QString::number(id)}));
    QCOMPARE(sent.filter(QRegularExpression("^price_list=")),
             (QStringList{"price_list=2-5-1", "price_list=3-0-1", "price_list=" + QString::number(id) + "-0-0.8"}));
    QTRY_VERIFY(m_closed->done);
}

void TestPriceRuleDialog::secondPressSendsNothing()
{
    PriceRuleDialog *dialog = openDialog(websites({21}));
    QVERIFY(dialog);
    clickBox(boxOf(dialog, 21));
    m_ui->fake().holdReplies("product.cron.add");
    auto *submit = child<QPushButton>(dialog, "submitButton");
    click(submit);
    QVERIFY(m_ui->fake().waitForHeld("product.cron.add"));
    click(submit);
    click(submit);
    QTest::qWait(300);
    QCOMPARE(m_ui->fake().requests("product.cron.add").size(), 1);
    QVERIFY(dialog->isSubmitting());
    m_ui->fake().releaseHeld("product.cron.add");
    QTRY_VERIFY(m_closed->done);
    QCOMPARE(m_ui->fake().requests("product.cron.add").size(), 1);
}

void TestPriceRuleDialog::refusals()
{
    PriceRuleDialog *dialog = openDialog(websites({21, 22}));
    QVERIFY(dialog);
    // Nothing ticked: nothing sent.
    click(child<QPushButton>(dialog, "submitButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("请选择网站"));
    QCOMPARE(overlayContent(), OverlayContent::ErrorToast);
    QVERIFY(m_ui->fake().requests("product.cron.add").isEmpty());
    tapAwayToast();

    // A refused task leaves the dialog open with its rules; a second submit may succeed.
    m_ui->fake().queueReplies("product.cron.add", {failure(1, "网站不存在")});
    typeKeys(inputOf(dialog, 22, "rateInput"), "0.8");
    click(child<QPushButton>(dialog, "submitButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("网站不存在"));
    QCOMPARE(topDialog(), dialog);
    QVERIFY(boxOf(dialog, 22)->value());
    tapAwayToast();
    click(child<QPushButton>(dialog, "submitButton"));
    QTRY_VERIFY(m_closed->done);
    QCOMPARE(m_ui->fake().requests("product.cron.add").size(), 2);
    QCOMPARE(sentFields(m_ui->fake().lastRequest("product.cron.add")).at(3), QStringLiteral("price_list=22-0-0.8"));
}

void TestPriceRuleDialog::withoutWebsites_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("no websites") << false;
    QTest::newRow("site search refused") << true;
}

void TestPriceRuleDialog::withoutWebsites()
{
    QFETCH(bool, fails);
    if (fails)
        m_ui->fake().setReply("web.search", QJsonObject(), 5, "网站读取失败");
    else
        m_ui->fake().setReply("web.search", QJsonObject{{"web_list", QJsonArray()}});
    m_closed = startVoid(DialogLauncher::openPriceRuleDialog({1}, {}, 0, 0));
    auto *dialog = waitForDialog<PriceRuleDialog>();
    QVERIFY(dialog);
    auto *empty = child<EmptyStateView>(dialog, "noWebsitesView");
    QTRY_VERIFY(empty->isVisible());
    QCOMPARE(empty->title(), QStringLiteral("暂无网站，请先创建或导入网站。"));
    QVERIFY(!child<QPushButton>(dialog, "submitButton")->isVisible());
    QVERIFY(!child<QPushButton>(dialog, "cancelButton")->isVisible());
    if (fails) {
        QTRY_COMPARE(overlayContent(), OverlayContent::ErrorToast);
        QCOMPARE(overlayText(), QStringLiteral("网站读取失败"));
    } else {
        QTRY_VERIFY(!isOverlayShown());
    }
}

QTEST_MAIN(TestPriceRuleDialog)
#include "tst_price_rule_dialog.moc"

// The product import dialog against the fake back-end: the site list and the log refresh at
// opening, then the once-a-second log poll with its covers (a tick skipped while a refresh is
// out), stopping an import, the poll's end when the dialog closes, importing from a website,
// one press per import or stop request with the poll's failures untold under its busy overlay,
// rows that act on the website they show as the list scrolls, and the dropped CSV file.
#include "products_ui_support.h"

#include "support/file_drops.h"
#include "base/backend_link.h"
#include "base/list_rows.h"
#include "common/style/bordered_box.h"
#include "common/lists/recycled_card_grid.h"
#include "products/ui/product_import_dialog.h"
#include "products/ui/refresh_poll.h"

#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

using namespace ProductsTest;

namespace {
// The row of a website while it is in or near view.
QWidget *rowOf(ProductImportDialog *dialog, qint64 id)
{
    return dialog->rowCards()->card(id);
}

BorderedBox *sourceCard(ProductImportDialog *dialog, const QString &type)
{
    for (BorderedBox *card : dialog->findChildren<BorderedBox *>("sourceCard")) {
        if (card->property("sourceType").toString() == type && card->isVisible())
            return card;
    }
    return nullptr;
}

QByteArray logs(const QJsonObject &byWebsite)
{
    return json(QJsonObject{{"code", 0}, {"msg", ""}, {"log_list", byWebsite}});
}
} // namespace

class TestProductImportDialog final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void logPollCoversAndStops();
    void tickWaitsForTheOutstandingRefresh();
    void importsFromWebsite();
    void rowsActOnTheWebsiteTheyShow();
    void actionUnderAFailingPoll_data();
    void actionUnderAFailingPoll();
    void csvDrops_data();
    void csvDrops();

private:
    ProductImportDialog *openDialog(const QJsonArray &sites);
    std::unique_ptr<ServersUiFixture> m_ui;
    std::shared_ptr<Outcome<bool>> m_closed;
    QTemporaryDir m_files;
};

void TestProductImportDialog::init()
{
    m_ui = std::make_unique<ServersUiFixture>();
    QVERIFY(m_ui->ready());
}

void TestProductImportDialog::cleanup()
{
    m_closed.reset();
    m_ui.reset();
}

ProductImportDialog *TestProductImportDialog::openDialog(const QJsonArray &sites)
{
    m_ui->fake().setReply("web.search", QJsonObject{{"web_list", sites}});
    m_closed = startVoid(DialogLauncher::openProductImportDialog());
    auto *dialog = waitForDialog<ProductImportDialog>();
    if (!dialog || !QTest::qWaitFor([&] {
            return dialog->websites().size() == sites.size() && !isOverlayShown() &&
                   (sites.isEmpty() || rowOf(dialog, sites.first().toObject().value("id").toInteger()));
        }))
        return nullptr;
    return dialog;
}

void TestProductImportDialog::logPollCoversAndStops()
{
    // The opening's refresh answers an empty list (no import runs), the ticks then report one.
    m_ui->fake().queueReplies("product.cron.log.search", {json(QJsonObject{{"code", 0}, {"log_list", QJsonArray()}})});
    m_ui->fake().setReply("product.cron.log.search",
                          logs({{"22", QJsonObject{{"id", 7}, {"msg", "正在导入 1/3"}}}}));
    ProductImportDialog *dialog = openDialog(websites({21, 22}));
    QVERIFY(dialog);
    QCOMPARE(sentFields(m_ui->fake().requests("product.cron.log.search").first()),
             (QStringList{"method=product.cron.log.search", "type=import"}));
    QVERIFY(sourceCard(dialog, "web")->isSelected());
    QVERIFY(!sourceCard(dialog, "csv")->isSelected());
    QCOMPARE(child<TextLabel>(rowOf(dialog, 21), "websiteDomains")->text(),
             QStringLiteral("域名:s21.example.com www.s21.example.com"));
    QCOMPARE(child<QToolButton>(rowOf(dialog, 21), "importWebsiteButton")->toolTip(), QStringLiteral("导入所有商品"));
    QCOMPARE(rowOf(dialog, 21)->height(), 90);

    QWidget *cover = child<QWidget>(rowOf(dialog, 22), "importCover");
    QTRY_VERIFY(cover->isVisible());
    QCOMPARE(child<TextLabel>(cover, "importMessage")->text(), QStringLiteral("正在导入 1/3"));
    QVERIFY(!child<QWidget>(rowOf(dialog, 21), "importCover")->isVisible());
    shoot(&m_ui->window(), "product_import_dialog");
    // Each source's name sits in the middle of its box.
    for (const char *source : {"web", "csv"}) {
        QWidget *card = sourceCard(dialog, source);
        auto *name = child<TextLabel>(card, "sourceName");
        // The label is as high as its text, so that its text is where the label is.
        QVERIFY2(name->height() <= name->heightForWidth(name->width()) + 2, source);
        const int middle = name->mapTo(card, name->rect().center()).y();
        QVERIFY2(qAbs(middle - card->rect().center().y()) <= 2, source);
    }

    // Stopping sends the log's task id; the cover goes with the first log that no longer has it.
    click(child<QToolButton>(cover, "importStopButton"));
    QVERIFY(m_ui->fake().waitForRequest("product.cron.close"));
    QCOMPARE(sentFields(m_ui->fake().lastRequest("product.cron.close")),
             (QStringList{"method=product.cron.close", "cron_id=7"}));
    QTRY_VERIFY(!isOverlayShown());
    QVERIFY(cover->isVisible());
    m_ui->fake().setReply("product.cron.log.search", logs({}));
    QTRY_VERIFY(!cover->isVisible());

    // Closing the dialog ends the poll.
    QVERIFY(dialog->poll()->isActive());
    click(child<QToolButton>(dialog, "dialogCloseButton"));
    QTRY_VERIFY(m_closed->done);
    QTest::qWait(100);
    // A request sent before has arrived once its reply is back: only later ones count.
    QTRY_COMPARE(BackendLink::requestsInFlight(), 0);
    const int polled = int(m_ui->fake().requests("product.cron.log.search").size());
    QTest::qWait(1500);
    QCOMPARE(m_ui->fake().requests("product.cron.log.search").size(), polled);
}

void TestProductImportDialog::tickWaitsForTheOutstandingRefresh()
{
    m_ui->fake().setReply("product.cron.log.search", logs({}));
    ProductImportDialog *dialog = openDialog(websites({21}));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->poll()->isActive());

    // A refresh held across two ticks: no tick sends another while it is out.
    QVERIFY(noTickWhileHeld(m_ui->fake(), "product.cron.log.search"));

    // Its answer shows, and the ticks go on.
    m_ui->fake().setReply("product.cron.log.search", logs({{"21", QJsonObject{{"id", 3}, {"msg", "正在导入"}}}}));
    m_ui->fake().releaseHeld("product.cron.log.search");
    QTRY_VERIFY(child<QWidget>(rowOf(dialog, 21), "importCover")->isVisible());
    QVERIFY(waitForTicks(m_ui->fake(), "product.cron.log.search"));
}

void TestProductImportDialog::importsFromWebsite()
{
    ProductImportDialog *dialog = openDialog(websites({21}));
    QVERIFY(dialog);
    click(child<QToolButton>(rowOf(dialog, 21), "importWebsiteButton"));
    QCOMPARE(confirmText("confirmTitle"), QStringLiteral("导入商品"));
    QCOMPARE(confirmText("confirmMessage"), QStringLiteral("即将从网站21导入商品。"));
    QVERIFY(answerConfirm(true));
    QVERIFY(m_ui->fake().waitForRequest("product.cron.add"));
    QCOMPARE(sentFields(m_ui->fake().lastRequest("product.cron.add")),
             (QStringList{"method=product.cron.add", "type=import", "web_list=21", "product_cate=0", "product_tag=0"}));
    QTRY_COMPARE(overlayContent(), OverlayContent::SuccessToast);
    QCOMPARE(overlayText(), QStringLiteral("已成功加入发布任务"));
    QCOMPARE(topDialog(), dialog);
}

void TestProductImportDialog::rowsActOnTheWebsiteTheyShow()
{
    // 300 websites, an import running on website 298.
    m_ui->fake().setReply("product.cron.log.search", logs({{"298", QJsonObject{{"id", 9}, {"msg", "正在导入 2/5"}}}}));
    QJsonArray sites;
    for (qint64 id = 1; id <= 300; ++id)
        sites.append(websites({id}).first());
    ProductImportDialog *dialog = openDialog(sites);
    QVERIFY(dialog);
    const QList<QWidget *> madeAtTop = dialog->rowCards()->cards();
    for (QWidget *row : madeAtTop)
        QVERIFY(!child<QWidget>(row, "importCover")->isVisible());
    QScrollBar *bar = m_ui->window().findChild<QScrollArea *>("importRowScroll")->verticalScrollBar();
    QTRY_VERIFY_WITH_TIMEOUT((bar->setValue(bar->maximum()), rowOf(dialog, 300)), 15000);
    QVERIFY(dialog->findChildren<QWidget *>("importRow").size() < 60);

    // The running import covers its own row, whichever card shows it.
    QTRY_VERIFY(rowOf(dialog, 298) && child<QWidget>(rowOf(dialog, 298), "importCover")->isVisible());
    QCOMPARE(child<TextLabel>(rowOf(dialog, 298), "importMessage")->text(), QStringLiteral("正在导入 2/5"));
    shoot(&m_ui->window(), "product_import_dialog_scrolled");

    // A row first made for a top website shows and imports the one it now shows.
    QWidget *rebound = nullptr;
    for (QWidget *row : dialog->rowCards()->cards()) {
        if (madeAtTop.contains(row) && dialog->rowCards()->keyOf(row) != 298)
            rebound = row;
    }
    QVERIFY(rebound);
    const qint64 id = dialog->rowCards()->keyOf(rebound);
    QVERIFY(id > 250);
    QCOMPARE(child<TextLabel>(rebound, "websiteTitle")->text(), QStringLiteral("网站%1").arg(id));
    QCOMPARE(child<TextLabel>(rebound, "websiteDomains")->text(),
             QStringLiteral("域名:s%1.example.com www.s%1.example.com").arg(id));
    QVERIFY(!child<QWidget>(rebound, "importCover")->isVisible());
    click(child<QToolButton>(rebound, "importWebsiteButton"));
    QCOMPARE(confirmText("confirmMessage"), QStringLiteral("即将从网站%1导入商品。").arg(id));
    QVERIFY(answerConfirm(true));
    QVERIFY(m_ui->fake().waitForRequest("product.cron.add"));
    QCOMPARE(sentFields(m_ui->fake().lastRequest("product.cron.add")).filter("web_list="),
             QStringList{"web_list=" + QString::number(id)});
    QTRY_COMPARE(overlayContent(), OverlayContent::SuccessToast);
    tapAwayToast();

    click(child<QToolButton>(rowOf(dialog, 298), "importStopButton"));
    QVERIFY(m_ui->fake().waitForRequest("product.cron.close"));
    QCOMPARE(sentFields(m_ui->fake().lastRequest("product.cron.close")),
             (QStringList{"method=product.cron.close", "cron_id=9"}));

    // Back at the top no row shows the cover of the import further down.
    QTRY_VERIFY((bar->setValue(0), rowOf(dialog, 1)));
    for (QWidget *row : dialog->rowCards()->cards())
        QVERIFY(!child<QWidget>(row, "importCover")->isVisible());
}

void TestProductImportDialog::actionUnderAFailingPoll_data()
{
    QTest::addColumn<QString>("method");
    QTest::newRow("import") << "product.cron.add";
    QTest::newRow("stop") << "product.cron.close";
}

void TestProductImportDialog::actionUnderAFailingPoll()
{
    QFETCH(QString, method);
    const bool import = method == u"product.cron.add";
    // Website 21 is free to import; website 22 has an import running that can be stopped.
    m_ui->fake().setReply("product.cron.log.search", logs({{"22", QJsonObject{{"id", 7}, {"msg", "正在导入"}}}}));
    ProductImportDialog *dialog = openDialog(websites({21, 22}));
    QVERIFY(dialog);
    QWidget *cover = child<QWidget>(rowOf(dialog, 22), "importCover");
    QTRY_VERIFY(cover->isVisible() && dialog->poll()->isActive());
    const auto press = [&] {
        if (import)
            click(child<QToolButton>(rowOf(dialog, 21), "importWebsiteButton"));
        else
            click(child<QToolButton>(cover, "importStopButton"));
    };
    m_ui->fake().holdReplies(method);
    press();
    if (import)
        QVERIFY(answerConfirm(true));
    QVERIFY(m_ui->fake().waitForHeld(method));
    QCOMPARE(overlayContent(), OverlayContent::Busy);

    // Ticks that fail while the request waits leave the busy overlay in place.
    m_ui->fake().setReply("product.cron.log.search", failure(101, "网络连接失败"));
    QVERIFY(waitForTicks(m_ui->fake(), "product.cron.log.search"));
    QCOMPARE(overlayContent(), OverlayContent::Busy);

    // Another failure takes the overlay's place and is tapped away: a second press while the
    // request runs opens nothing and sends nothing; the next failing tick tells the poll's
    // failure, once.
    showErrorToast(QStringLiteral("另一个失败"));
    tapAwayToast();
    press();
    QCOMPARE(topDialog(), dialog);
    QTRY_COMPARE(overlayText(), QStringLiteral("网络连接失败"));
    QCOMPARE(overlayContent(), OverlayContent::ErrorToast);
    tapAwayToast();
    QVERIFY(waitForTicks(m_ui->fake(), "product.cron.log.search"));
    QVERIFY(!isOverlayShown());
    QCOMPARE(m_ui->fake().requests(method).size(), 1);

    m_ui->fake().holdReplies(method, false);
    m_ui->fake().releaseHeld(method);
    QTRY_COMPARE(m_ui->fake().heldCount(), 0);
    if (import)
        QTRY_COMPARE(overlayText(), QStringLiteral("已成功加入发布任务"));
    QTest::qWait(200);
    QCOMPARE(m_ui->fake().requests(method).size(), 1);
    QCOMPARE(topDialog(), dialog);
}

void TestProductImportDialog::csvDrops_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<OverlayContent>("kind");
    QTest::newRow("two files") << QStringList{"a.csv", "b.csv"} << false << "每次最多只能导入一个文件"
                               << OverlayContent::ErrorToast;
    QTest::newRow("upper-case suffix") << QStringList{"goods.CSV"} << false << "文件格式不正确，请确定文件后缀为.csv。"
                                       << OverlayContent::ErrorToast;
    QTest::newRow("another suffix") << QStringList{"goods.csv.txt"} << false
                                    << "文件格式不正确，请确定文件后缀为.csv。" << OverlayContent::ErrorToast;
    QTest::newRow("a folder") << QStringList{"folder.csv/"} << false << "无法读取该文件，请确认它是一个可读的CSV文件。"
                              << OverlayContent::InfoToast;
    QTest::newRow("imported") << QStringList{"goods.csv"} << true << "成功导入2个商品" << OverlayContent::SuccessToast;
    QTest::newRow("refused") << QStringList{"bad.csv"} << true << "CSV文件中没有可导入的商品"
                             << OverlayContent::InfoToast;
}

void TestProductImportDialog::csvDrops()
{
    QFETCH(QStringList, names);
    QFETCH(bool, sent);
    QFETCH(QString, toast);
    QFETCH(OverlayContent, kind);

    QList<QUrl> urls;
    for (const QString &name : std::as_const(names)) {
        const QString path = m_files.filePath(QString(name).remove(u'/'));
        if (name.endsWith(u'/')) {
            QDir().mkpath(path);
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("title,min\n帆布包,30\n");
        }
        urls.append(QUrl::fromLocalFile(path));
    }
    if (kind == OverlayContent::SuccessToast)
        m_ui->fake().setReply("product.import.csv", QJsonObject(), 0, toast);
    else if (sent)
        m_ui->fake().setReply("product.import.csv", QJsonObject(), 1, toast);

    ProductImportDialog *dialog = openDialog(websites({21}));
    QVERIFY(dialog);
    click(sourceCard(dialog, "csv")->content());
    QTRY_VERIFY(sourceCard(dialog, "csv") && sourceCard(dialog, "csv")->isSelected());
    auto *area = child<QWidget>(dialog, "csvDropArea");
    QVERIFY(area->isVisible());
    QCOMPARE(child<TextLabel>(area, "csvDropText")->text(), QStringLiteral("请将CSV文件拖到此处"));
    dropFilesOn(area, urls);
    QTRY_COMPARE(overlayText(), toast);
    QCOMPARE(overlayContent(), kind);
    QCOMPARE(m_ui->fake().requests("product.import.csv").size(), sent ? 1 : 0);
    if (sent) {
        const ReceivedRequest request = m_ui->fake().lastRequest("product.import.csv");
        QCOMPARE(sentFields(request), (QStringList{"method=product.import.csv", QString("file=<file:" + names.first() + ">")}));
        QCOMPARE(request.form.parts().at(1).value, QByteArray("title,min\n帆布包,30\n"));
    }
}

QTEST_MAIN(TestProductImportDialog)
#include "tst_product_import_dialog.moc"

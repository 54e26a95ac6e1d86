/*
 * Exercises routing through a whole shell: how a name and a map become a screen with arguments,
 * what value an opened screen or dialog completes with, and what closes first. Where completion
 * matters, start() wraps the call and its done and value are watched. The current route is
 * compared straight after a call, while completions and widget deletion are waited for with QTRY_
 * checks, which run the event loop. The last test closes a screen whose back-end request is still
 * pending.
 */
#include "app_test_support.h"

#include "base/backend_link.h"
#include "common/dialogs/alert_dialog.h"

#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>

namespace {

// How often a load came back after its screen had gone.
int g_loadsAfterClose = 0;

// A screen that loads from the back-end when it opens, guarded as every screen is.
class LoadingScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoadingScreen)

public:
    LoadingScreen()
    {
        setObjectName(QStringLiteral("loadingScreen"));
        m_status = new QLabel(QStringLiteral("loading"), this);
        // Called last because the coroutine starts running inside this call and later writes to
        // m_status, which must exist by then.
        load();
    }
    QString status() const { return m_status->text(); }

private:
    QCoro::Task<> load()
    {
        // The pointer lives in the coroutine's frame, not in the widget, so it can still be read
        // after the widget is deleted, when it has become null.
        QPointer self(this);
        Request request{{"method", "web.search"}};
        const BackendReply reply = co_await requestBackend(std::move(request));
        // Must come before any use of a member: after the co_await the screen may be gone, and
        // m_status with it. The count is a global for the same reason.
        if (!self) {
            ++g_loadsAfterClose;
            co_return;
        }
        m_status->setText(reply.ok() ? QStringLiteral("loaded") : reply.msg());
    }

    QLabel *m_status;
};

QJsonObject json(const char *text)
{
    // Text that does not parse, or is not an object, gives an empty object rather than an error,
    // so a typo in a row shows up as a failed comparison.
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

} // namespace

class TestNavigation final : public QObject
{
    Q_OBJECT

private slots:
    void routeResolution_data();
    void routeResolution();
    void everyRouteIsInTheTable();
    void openRouteCompletesWithTheCloseValue_data();
    void openRouteCompletesWithTheCloseValue();
    void closeRouteClosesTheTopDialogFirst();
    void replaceRouteReplacesTheTopScreen();
    void resetToRouteClosesEveryScreenAndDialog();
    void closingAScreenWhileItsRequestIsHeld();
};

void TestNavigation::routeResolution_data()
{
    // withMap is separate from given because no map and an empty map resolve differently:
    // "/product" without a map gets its four defaults, while "/article" with an empty map stays
    // empty.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("withMap");
    QTest::addColumn<QJsonObject>("given");
    QTest::addColumn<QString>("shownName");
    QTest::addColumn<QJsonObject>("shownArguments");
    // The class of the screen shown ("/" is a quiet screen in these tests).
    QTest::addColumn<QString>("screen");

    QTest::newRow("known, no map: the default as a whole")
        << "/product" << false << QJsonObject()
        << "/product" << json(R"({"cate_id":0,"tag_id":0,"title":"","hide_back_button":false})")
        << "ProductListPage";
    QTest::newRow("known, partial map: used as given")
        << "/product" << true << json(R"({"tag_id":4,"title":"鞋"})") << "/product" << json(R"({"tag_id":4,"title":"鞋"})")
        << "ProductListPage";
    QTest::newRow("known, empty map: used as given")
        << "/article" << true << QJsonObject() << "/article" << QJsonObject() << "ArticleListPage";
    // The given map is dropped with the unknown name, and home does not get its scroll_to default
    // here, unlike home opened without a map in the next row.
    QTest::newRow("unknown name: home without arguments")
        << "/no/such/route" << true << json(R"({"x":1})") << "/" << QJsonObject() << "QuietScreen";
    QTest::newRow("home without a map")
        << "/" << false << QJsonObject() << "/" << json(R"({"scroll_to":""})") << "QuietScreen";
    QTest::newRow("no-argument route ignores a map")
        << "/product/cate" << true << json(R"({"x":1})") << "/product/cate" << QJsonObject()
        << "ProductCategoriesPage";
    QTest::newRow("key default without a map")
        << "/code/web_detail" << false << QJsonObject() << "/code/web_detail" << json(R"({"code_id":0})")
        << "AdCodeDetailPage";
    QTest::newRow("key default given") << "/code/link_detail" << true << json(R"({"gid":7})") << "/code/link_detail"
                                       << json(R"({"gid":7})") << "LinkGroupDetailPage";
    // Here defaults are filled in key by key: group is added and the given keyword kept. Compare
    // the partial map for "/product", which gains nothing.
    QTest::newRow("two key defaults, one given")
        << "/article/keyword/list" << true << json(R"({"keyword":"seo"})") << "/article/keyword/list"
        << json(R"({"group":{},"keyword":"seo"})") << "KeywordListPage";
    QTest::newRow("required map missing: empty map") << "/site/web_detail" << false << QJsonObject()
                                                     << "/site/web_detail" << QJsonObject() << "WebsiteFilesPage";
    QTest::newRow("required map given") << "/site/web_detail" << true << json(R"({"id":5})") << "/site/web_detail"
                                        << json(R"({"id":5})") << "WebsiteFilesPage";
}

void TestNavigation::routeResolution()
{
    QFETCH(QString, name);
    QFETCH(bool, withMap);
    QFETCH(QJsonObject, given);
    QFETCH(QString, shownName);
    QFETCH(QJsonObject, shownArguments);
    QFETCH(QString, screen);

    ShellFixture shell;
    QVERIFY(shell.ready());
    const RouteArguments arguments = withMap ? RouteArguments(given) : std::nullopt;
    openRoute(name, arguments);

    QCOMPARE(currentRouteName(), shownName);
    QCOMPARE(currentRouteArguments(), shownArguments);
    QVERIFY(currentScreen());
    // The class name is read from the object at run time, so the rows can name a screen as text.
    QCOMPARE(QString::fromLatin1(currentScreen()->metaObject()->className()), screen);
    if (auto *quiet = qobject_cast<QuietScreen *>(currentScreen()))
        QCOMPARE(quiet->routeName(), shownName);
}

void TestNavigation::everyRouteIsInTheTable()
{
    QStringList names;
    for (const RouteDefinition &route : buildRouteTable()) {
        QVERIFY2(route.factory, qPrintable(route.name));
        names.append(route.name);
    }
    // Sorting makes the table's own order irrelevant, but the expected list must be kept in sorted
    // order. A new route has to be added there, and the count of 35 in the main window test
    // changes with it.
    names.sort();
    const QStringList expected{
        "/", "/ai_build", "/api", "/app_group", "/app_list", "/article", "/article/cate", "/article/code/list",
        "/article/edit", "/article/image/list", "/article/keyword/list", "/article/publish", "/code", "/code/link",
        "/code/link_detail", "/code/web", "/code/web_detail", "/image", "/install", "/keyword", "/login", "/product",
        "/product/cate", "/product/publish", "/product/spider", "/product/tag", "/setting/admin", "/site/cdn",
        "/site/host", "/site/rsa", "/site/web", "/site/web_detail", "/site/web_group", "/site/web_run_sql",
        "/site/web_run_tdk"};
    QCOMPARE(names, expected);
}

void TestNavigation::openRouteCompletesWithTheCloseValue_data()
{
    QTest::addColumn<bool>("byBackButton");
    QTest::addColumn<QJsonValue>("result");
    QTest::newRow("closeRoute with a map") << false << QJsonValue(json(R"({"is_delete":true})"));
    QTest::newRow("closeRoute with a flag") << false << QJsonValue(true);
    // Undefined stands for closing without a value, which keeps it distinct from every real
    // result, false and null included.
    QTest::newRow("back button: nothing") << true << QJsonValue(QJsonValue::Undefined);
}

void TestNavigation::openRouteCompletesWithTheCloseValue()
{
    QFETCH(bool, byBackButton);
    QFETCH(QJsonValue, result);

    ShellFixture shell;
    QVERIFY(shell.ready());
    // The task stays pending as long as the screen is open, so it is kept and checked rather than
    // waited for.
    auto opened = start(openRoute(QuietScreen::otherRoute, QJsonObject{{QStringLiteral("code_id"), 4}}));
    QCOMPARE(currentRouteName(), QuietScreen::otherRoute);
    QVERIFY(canCloseRoute());
    QVERIFY(!opened->done);

    if (byBackButton) {
        // Goes through the button itself, so the path from click to close is covered too, not just
        // closeRoute().
        auto *back = qobject_cast<QuietScreen *>(currentScreen())->findChild<QPushButton *>(QStringLiteral("backButton"));
        QTest::mouseClick(back, Qt::LeftButton);
    } else {
        closeRoute(result);
    }
    QTRY_VERIFY(opened->done);
    QCOMPARE(opened->value, result);
    QCOMPARE(currentRouteName(), QStringLiteral("/"));
    QVERIFY(!canCloseRoute());

    // The only screen is never closed.
    closeRoute();
    QCOMPARE(currentRouteName(), QStringLiteral("/"));
    QVERIFY(currentScreen());
}

void TestNavigation::closeRouteClosesTheTopDialogFirst()
{
    ShellFixture shell;
    QVERIFY(shell.ready());
    auto screen = start(openRoute(QStringLiteral("/site/host")));
    // The 1 given to the dialog differs from the value passed to closeRoute() below, so the result
    // shows which of the two was delivered.
    auto dialog = start(showDialog(new ScriptedDialog(QJsonValue(1))));
    QCOMPARE(openDialogCount(), 1);

    closeRoute(QJsonValue(QStringLiteral("picked")));
    QTRY_VERIFY(dialog->done);
    QCOMPARE(dialog->value, QJsonValue(QStringLiteral("picked")));
    QCOMPARE(openDialogCount(), 0);
    QCOMPARE(currentRouteName(), QStringLiteral("/site/host"));
    // Closing the dialog must leave the screen's own caller waiting; with no dialog left, the next
    // closeRoute() reaches the screen.
    QVERIFY(!screen->done);

    closeRoute();
    QTRY_VERIFY(screen->done);
    QCOMPARE(currentRouteName(), QStringLiteral("/"));
}

void TestNavigation::replaceRouteReplacesTheTopScreen()
{
    ShellFixture shell;
    QVERIFY(shell.ready());
    auto websites = start(openRoute(QStringLiteral("/site/web")));
    // Becomes null when the widget is deleted, which may happen only after replaceRoute() has
    // returned, hence the wait further down.
    QPointer<QWidget> replaced = currentScreen();

    replaceRoute(QStringLiteral("/login"));
    QCOMPARE(currentRouteName(), QStringLiteral("/login"));
    QTRY_VERIFY(websites->done);
    // Whoever opened the replaced screen is still released, with no value, instead of waiting
    // forever.
    QVERIFY(websites->value.isUndefined());
    QTRY_VERIFY(replaced.isNull());
    // The home screen is still beneath.
    closeRoute();
    QCOMPARE(currentRouteName(), QStringLiteral("/"));
}

void TestNavigation::resetToRouteClosesEveryScreenAndDialog()
{
    ShellFixture shell;
    QVERIFY(shell.ready());
    auto first = start(openRoute(QStringLiteral("/site/host")));
    auto second = start(openRoute(QStringLiteral("/site/rsa")));
    auto dialog = start(showDialog(new ScriptedDialog(QJsonValue(1))));
    auto *alertDialog = new AlertDialog(AlertDialog::Style::Plain, QStringLiteral("删除分组"), QStringLiteral("是否删除？"));
    auto alert = start(showDialog(alertDialog));
    QCOMPARE(openDialogCount(), 2);

    // Two screens and two dialogs are open above home at this point. All four callers must
    // complete without a value.
    resetToRoute(QuietScreen::route, QJsonObject{{QStringLiteral("tag_id"), 4}});

    QCOMPARE(currentRouteName(), QuietScreen::route);
    QCOMPARE(currentRouteArguments(), json(R"({"tag_id":4})"));
    QVERIFY(!canCloseRoute());
    QCOMPARE(openDialogCount(), 0);
    QTRY_VERIFY(first->done && second->done && dialog->done && alert->done);
    QVERIFY(first->value.isUndefined());
    QVERIFY(second->value.isUndefined());
    QVERIFY(dialog->value.isUndefined());
    QVERIFY(alert->value.isUndefined());
    // The old home is a QuietScreen as well, so a count of one proves that it was deleted and only
    // the new screen is left.
    QTRY_COMPARE(shell.window().findChildren<QuietScreen *>().size(), 1);
    QTRY_VERIFY(shell.window().findChildren<DialogLayer *>().isEmpty());
}

void TestNavigation::closingAScreenWhileItsRequestIsHeld()
{
    ShellFixture shell;
    QVERIFY(shell.ready());
    // The counter is shared by the whole file, so it starts from zero here.
    g_loadsAfterClose = 0;
    RouteRegistry::add({QStringLiteral("/test/loading"), RouteArgumentRule::None, {},
                        [](const QJsonObject &) -> QWidget * { return new LoadingScreen; }});

    // One screen that stays to see its reply, one that is closed while its request is held.
    shell.fake().holdReplies(QStringLiteral("web.search"));
    openRoute(QStringLiteral("/test/loading"));
    QPointer<LoadingScreen> kept = qobject_cast<LoadingScreen *>(currentScreen());
    openRoute(QStringLiteral("/test/loading"));
    QPointer<LoadingScreen> closed = qobject_cast<LoadingScreen *>(currentScreen());
    QVERIFY(kept && closed && kept != closed);
    // Both requests must have reached the fake before a screen closes; otherwise the closed one
    // might not have a request pending at all.
    QVERIFY(shell.fake().waitForHeld(QStringLiteral("web.search"), 2));

    closeRoute();
    // The widget must be gone before the replies are released. A reply arriving earlier would find
    // it alive, and the counter would stay at 0.
    QTRY_VERIFY(closed.isNull());
    shell.fake().releaseHeld();

    // Two replies are released: the one for the kept screen changes its text, the other finds its
    // screen gone and raises the counter to 1.
    QTRY_COMPARE(kept->status(), QStringLiteral("loaded"));
    QTRY_COMPARE(g_loadsAfterClose, 1);
}

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"

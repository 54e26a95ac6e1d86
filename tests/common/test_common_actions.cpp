// Confirmations and common actions: the two-button alert, the typed delete confirmation, the
// delete-websites flow with its web.delete request, and opening addresses in the browser.
#include "controls_fixture.h"

#include "base/app_globals.h"
#include "base/backend_link.h"
#include "common/dialogs/alert_dialog.h"
#include "common/dialogs/common_actions.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"
#include "support/fake_backend.h"
#include "support/test_environment.h"

#include "standin_service.h"

#include <QDesktopServices>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Receives what the desktop would open, so that no browser starts.
class UrlRecorder final : public QObject
{
    Q_OBJECT

public:
    // Kept in call order, so a test can check both how many addresses were opened and which came
    // first.
    QList<QUrl> opened;

public slots:
    // QDesktopServices calls this by its name, given as the string "open" in openInBrowser(), so
    // it has to stay a slot that takes one QUrl.
    void open(const QUrl &url) { opened.append(url); }
};

// Filled in by the two coroutines below through a plain pointer, so it must outlive them; the
// tests keep it on their stack and wait for done before they return normally.
struct Finished
{
    // The starting text differs from true, false and undefined, the three outcomes tests look for,
    // so a result that was not written cannot pass for one of them.
    QJsonValue result = QJsonValue(QStringLiteral("pending"));
    // Set after result, so a test that has seen it become true can read the result.
    bool done = false;
};

// Runs up to its first suspension when called. Callers drop the returned task, which does not stop
// a QCoro coroutine, and follow it through finished instead. The options come by value because the
// coroutine goes on after the caller's temporaries are gone.
QCoro::Task<> runConfirm(QObject *context, ConfirmDialogOptions options, Finished *finished)
{
    finished->result = co_await showConfirmDialog(context, std::move(options));
    finished->done = true;
}

// Passes no context, so the alert is not tied to a screen here. The answer is a plain bool, which
// means an alert closed without an answer shows up as false and not as undefined, unlike in
// runConfirm().
QCoro::Task<> runPermanentDelete(QString subject, Finished *finished)
{
    const bool confirmed = co_await confirmPermanentDelete(nullptr, subject);
    finished->result = confirmed;
    finished->done = true;
}

// Waits for a new alert on top (other than previous) and returns it.
AlertDialog *nextAlert(AlertDialog *previous = nullptr)
{
    // Written by the lambda on each poll and therefore declared outside it; it holds the last
    // alert seen when the wait ends.
    AlertDialog *alert = nullptr;
    // The wait runs the event loop, which the coroutine behind the alert needs in order to go on.
    // previous is compared as an address and not dereferenced, so it may already be closed or
    // deleted.
    const bool shown = QTest::qWaitFor([&] {
        alert = topDialogAs<AlertDialog>();
        return alert && alert != previous;
    });
    // Null after a timeout, even if previous is still on top, so callers check the pointer before
    // using it.
    return shown ? alert : nullptr;
}

// A missing label and a label without text both give an empty string. Tests that must prove a
// label is absent therefore call findChild() themselves.
QString labelText(QWidget *dialog, const QString &name)
{
    auto *label = dialog->findChild<TextLabel *>(name);
    return label ? label->text() : QString();
}

// A failing QVERIFY2 returns from this helper and not from the test that called it: the test is
// marked as failed but runs on to its next line.
void press(QWidget *dialog, const QString &button)
{
    auto *target = dialog->findChild<QPushButton *>(button);
    QVERIFY2(target, qPrintable(button));
    QTest::mouseClick(target, Qt::LeftButton);
}

// Selects and deletes what is in the field before typing, so the field ends up with exactly this
// text, and an empty text leaves it empty.
void typeConfirmation(AlertDialog *alert, const QString &text)
{
    auto *input = alert->findChild<TextInput *>(QStringLiteral("confirmDeleteInput"));
    QVERIFY(input);
    input->lineEdit()->setFocus();
    QTest::keyClick(input->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(input->lineEdit(), Qt::Key_Backspace);
    typeText(input->lineEdit(), text);
}

// Keeps the order of the remaining lines. Tests can then compare the whole list, which also
// catches a field that is extra, repeated or out of place.
QStringList withoutToken(const QStringList &lines)
{
    QStringList result;
    for (const QString &line : lines) {
        if (!line.startsWith(QStringLiteral("access_token=")))
            result.append(line);
    }
    return result;
}

// The two blanks in the keyword are deliberate: split at each single blank, "a  b" gives "a", an
// empty part and "b", which the expected request fields list as three keywords lines. The numbers
// 3 and 7 go out as text.
const QJsonObject kScreenArguments{{QStringLiteral("tap"), QStringLiteral("installed")},
                                   {QStringLiteral("gid"), 3},
                                   {QStringLiteral("host_id"), 7},
                                   {QStringLiteral("title"), QStringLiteral("分组网站")},
                                   {QStringLiteral("keyword"), QStringLiteral("a  b")}};
} // namespace

// Qt Test runs init() and cleanup() around each test function, and around each data row where
// there is a matching _data slot, so no row sees the dialogs, requests or route of the one before.
// The tests start a flow as a coroutine, drive its alerts with mouse and keys, then look at the
// overlay, the route and the requests that the fake back-end recorded.
class TestCommonActions final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void confirmLeavesClosingToItsAction();
    void confirmWithContentOnly();
    void confirmCloseAndContextGone();
    void permanentDeleteNeedsExactText_data();
    void permanentDeleteNeedsExactText();
    void permanentDeleteCornerClose();
    void deleteWebsitesBranches_data();
    void deleteWebsitesBranches();
    void deleteOneWebsiteWithoutArguments();
    void deleteFailureKeepsScreen();
    void deleteFlowEndsOnClose_data();
    void deleteFlowEndsOnClose();
    void deleteFlowEndsWhenScreenGoes();
    void websiteFilterFields_data();
    void websiteFilterFields();
    void standinAnswersWebDelete();
    void openInBrowser_data();
    void openInBrowser();

private:
    // Created first and released last, so it is there for as long as the fake back-end and the
    // windows are.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<FakeBackend> m_fake;
    // Owns the screen below: resetting it deletes the screen as well.
    std::unique_ptr<QWidget> m_host;
    // A guarded pointer, because one test deletes the screen itself and the host deletes it in the
    // others; it turns null in both cases.
    QPointer<QWidget> m_screen;
};

// Builds the fixture from the outside in: settings, back-end, route table, window, then overlay
// and route. cleanup() takes the members down in the opposite order.
void TestCommonActions::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_env->openSettings();
    m_fake = std::make_unique<FakeBackend>();
    m_fake->useAsBackend();
    // The websites route, as the shell's table holds it, with a bare screen.
    RouteRegistry::add(RouteDefinition{QStringLiteral("/site/web"), RouteArgumentRule::DefaultMap,
                                       QJsonObject{{QStringLiteral("gid"), 0}, {QStringLiteral("host_id"), 0},
                                                   {QStringLiteral("title"), QStringLiteral("全部网站")},
                                                   {QStringLiteral("hide_back_button"), false}},
                                       [](const QJsonObject &) { return new QWidget; }});
    // The screen is a child of the host window and serves as the context that the tests hand to
    // the dialogs.
    m_host = makeHostWindow();
    m_screen = new QWidget(m_host.get());
    m_screen->setObjectName(QStringLiteral("websitesScreen"));
    // Overlay and current route are reached through free functions and not through the members
    // above, so both are put into a known state here before a test looks at them.
    tapAwayToast();
    // Starts on the websites screen with the full set of arguments, which
    // deleteFailureKeepsScreen() later expects to find unchanged.
    resetToRoute(QStringLiteral("/site/web"), kScreenArguments);
}

// Dialogs are closed while their host window and screen still exist, and the windows go before the
// back-end and the environment they were created under.
void TestCommonActions::cleanup()
{
    closeAllDialogs();
    tapAwayToast();
    m_host.reset();
    closeHostWindows();
    m_fake.reset();
    m_env.reset();
}

// The confirm button runs its action and leaves the alert open; the default cancel closes it
// with false.
void TestCommonActions::confirmLeavesClosingToItsAction()
{
    // Captured by reference, so it has to live as long as the alert whose confirm button can still
    // run the action.
    int confirms = 0;
    Finished finished;
    runConfirm(m_screen,
               {.title = QStringLiteral("清除消息"),
                .message = QStringLiteral("清除所选站点提示消息"),
                .confirmText = QStringLiteral("清除"),
                .onConfirm = [&confirms](AlertDialog *) { ++confirms; }},
               &finished);
    AlertDialog *alert = nextAlert();
    QVERIFY(alert);
    QCOMPARE(labelText(alert, QStringLiteral("confirmTitle")), QStringLiteral("清除消息"));
    QCOMPARE(labelText(alert, QStringLiteral("confirmMessage")), QStringLiteral("清除所选站点提示消息"));
    QCOMPARE(alert->findChild<QPushButton *>(QStringLiteral("confirmButton"))->text(),
             QStringLiteral("清除"));
    QCOMPARE(alert->findChild<QPushButton *>(QStringLiteral("cancelButton"))->text(), QStringLiteral("取消"));
    // No showClose was set, so there is no corner button; confirmCloseAndContextGone() sets it and
    // uses the button.
    QVERIFY(!alert->findChild<QToolButton *>(QStringLiteral("dialogCloseButton")));
    saveScreenshot(m_host.get(), QStringLiteral("confirm_dialog"));

    // The action here just counts and does not call finish(), which is why the alert must still be
    // open and on top afterwards.
    press(alert, QStringLiteral("confirmButton"));
    QCOMPARE(confirms, 1);
    QVERIFY(!alert->isFinished());
    QCOMPARE(topDialog(), alert);

    press(alert, QStringLiteral("cancelButton"));
    QTRY_VERIFY(finished.done);
    // Cancel gives a real false. The corner close gives undefined instead, so a caller can tell
    // "no" from "no answer".
    QCOMPARE(finished.result, QJsonValue(false));
    QCOMPARE(confirms, 1);
}

// An alert can do without title and message and show a widget of the caller's instead. Here the
// action does call finish(true), so one press on confirm both closes the alert and sets the
// result.
void TestCommonActions::confirmWithContentOnly()
{
    // Created without a parent. The lookup through the alert further down shows that the alert has
    // taken this same widget into its own tree.
    auto *content = new QLabel(QStringLiteral("使用协议的内容"));
    content->setObjectName(QStringLiteral("agreement"));
    Finished finished;
    runConfirm(m_screen,
               {.content = content,
                .cancelText = QStringLiteral("不同意"),
                .confirmText = QStringLiteral("我同意本协议"),
                .onConfirm = [](AlertDialog *alert) { alert->finish(true); }},
               &finished);
    AlertDialog *alert = nextAlert();
    QVERIFY(alert);
    // Looked up directly, since labelText() would return an empty string for an empty label too.
    QVERIFY(!alert->findChild<TextLabel *>(QStringLiteral("confirmTitle")));
    QVERIFY(!alert->findChild<TextLabel *>(QStringLiteral("confirmMessage")));
    QCOMPARE(alert->findChild<QLabel *>(QStringLiteral("agreement")), content);
    press(alert, QStringLiteral("confirmButton"));
    QTRY_VERIFY(finished.done);
    QCOMPARE(finished.result, QJsonValue(true));
}

// The corner close gives no result; a screen that goes away takes its alert with it, and the
// alert's actions never run afterwards.
void TestCommonActions::confirmCloseAndContextGone()
{
    Finished closed;
    runConfirm(m_screen,
               {.title = QStringLiteral("删除数据库"),
                .showClose = true,
                .onConfirm = [](AlertDialog *alert) { alert->finish(true); }},
               &closed);
    AlertDialog *alert = nextAlert();
    QVERIFY(alert);
    // The action would have finished with true, so an undefined result also shows that the corner
    // button does not go through the confirm action.
    QTest::mouseClick(alert->findChild<QToolButton *>(QStringLiteral("dialogCloseButton")), Qt::LeftButton);
    QTRY_VERIFY(closed.done);
    QVERIFY(closed.result.isUndefined());

    // A context of its own, so that it can be deleted while m_screen stays for the rest of the
    // fixture.
    auto *shortLived = new QWidget(m_host.get());
    int confirms = 0;
    Finished gone;
    runConfirm(shortLived,
               {.title = QStringLiteral("退出"), .onConfirm = [&confirms](AlertDialog *) { ++confirms; }},
               &gone);
    // Guarded, because deleting the context is expected to take the alert away. The first alert is
    // passed along so that it is not mistaken for the new one.
    QPointer<AlertDialog> second = nextAlert(alert);
    QVERIFY(second);
    // Fetched while the alert surely exists. The button lives inside the alert, so the pointer is
    // used below only if the guard shows the alert is still there.
    QPushButton *confirm = second->findChild<QPushButton *>(QStringLiteral("confirmButton"));
    delete shortLived;
    // The waiting coroutine has to resume even though its context is gone; otherwise done would
    // stay false and this would time out.
    QTRY_VERIFY(gone.done);
    QVERIFY(gone.result.isUndefined());
    if (second)
        QTest::mouseClick(confirm, Qt::LeftButton);
    QCOMPARE(confirms, 0);
}

// The blank row holds the right four characters after one blank and is still refused, so the input
// is compared as typed, without trimming.
void TestCommonActions::permanentDeleteNeedsExactText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("empty") << "" << false;
    QTest::newRow("leading blank") << " 确认删除" << false;
    QTest::newRow("part of it") << "确认" << false;
    QTest::newRow("exact") << "确认删除" << true;
}

// Only the exact text and "删除" close the alert with true. A wrong text toasts once; pressing
// again while it is still wrong shows no further toast.
void TestCommonActions::permanentDeleteNeedsExactText()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);

    Finished finished;
    runPermanentDelete(QStringLiteral("密钥「生产」"), &finished);
    AlertDialog *alert = nextAlert();
    QVERIFY(alert);
    // The alert can be closed without an answer, which the end of this test and
    // permanentDeleteCornerClose() rely on.
    QCOMPARE(alert->style(), AlertDialog::Style::Closable);
    QCOMPARE(labelText(alert, QStringLiteral("permanentDeleteText")),
             QStringLiteral("该操作将永久删除 密钥「生产」，且无法撤销。是否继续该操作？"));
    auto *input = alert->findChild<TextInput *>(QStringLiteral("confirmDeleteInput"));
    QCOMPARE(input->lineEdit()->placeholderText(), QStringLiteral("如果继续操作，请输入确认删除"));
    typeConfirmation(alert, typed);
    if (typed.isEmpty())
        saveScreenshot(m_host.get(), QStringLiteral("permanent_delete_dialog"));
    press(alert, QStringLiteral("deleteButton"));
    // The accepted row ends here: the alert finishes on its own and leaves no toast behind.
    if (accepted) {
        QTRY_VERIFY(finished.done);
        QCOMPARE(finished.result, QJsonValue(true));
        QCOMPARE(overlayContent(), OverlayContent::None);
        return;
    }
    QCOMPARE(overlayContent(), OverlayContent::InfoToast);
    QCOMPARE(overlayText(), QStringLiteral("请输入确认删除"));
    QVERIFY(input->isMarkedInvalid());
    QVERIFY(!alert->isFinished());
    // The first toast has to go before the second press, or the check for an empty overlay could
    // not tell an old toast from a new one.
    tapAwayToast();
    press(alert, QStringLiteral("deleteButton"));
    QCOMPARE(overlayContent(), OverlayContent::None);
    QVERIFY(!alert->isFinished());
    // finish() without a value closes the alert with no answer, which confirmPermanentDelete()
    // reports as false.
    alert->finish();
    QTRY_VERIFY(finished.done);
    QCOMPARE(finished.result, QJsonValue(false));
}

// Closing by the alert's own corner button (no result) runs nothing, even with the right text.
void TestCommonActions::permanentDeleteCornerClose()
{
    Finished finished;
    runPermanentDelete(QStringLiteral("服务器"), &finished);
    AlertDialog *alert = nextAlert();
    QVERIFY(alert);
    // With the accepted text already in the field, a false result can come only from the way the
    // alert is closed.
    typeConfirmation(alert, QStringLiteral("确认删除"));
    alert->finish();
    QTRY_VERIFY(finished.done);
    QCOMPARE(finished.result, QJsonValue(false));
}

// The path column picks the buttons: "local" confirms the first alert, "keep" and "drop" cancel it
// and then confirm or cancel the database question. The tail column holds the request fields after
// the filter: local gives del_web and del_db false, keep gives true and false, drop gives both
// true.
void TestCommonActions::deleteWebsitesBranches_data()
{
    QTest::addColumn<QList<qint64>>("ids");
    QTest::addColumn<bool>("checkAll");
    QTest::addColumn<QList<qint64>>("uncheckIds");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("tail");

    QTest::newRow("one site, local only")
        << QList<qint64>{5} << false << QList<qint64>{} << "local"
        << "删除当前网站"
        << "网站(仅本地)"
        << "正在删除网站"
        << QStringList{u"check_all=false"_s, u"check_ids=5"_s, u"del_web=false"_s, u"del_db=false"_s};
    // A list goes out as one line per id, so 5 and 6 become two check_ids lines in that order.
    QTest::newRow("several sites, local only")
        << QList<qint64>{5, 6} << false << QList<qint64>{} << "local"
        << "删除已选中网站"
        << "批量删除已选中网站(仅本地)"
        << "正在删除网站"
        << QStringList{u"check_all=false"_s, u"check_ids=5"_s, u"check_ids=6"_s, u"del_web=false"_s,
                       u"del_db=false"_s};
    // Keeping the database differs from the local row in del_web and in the subject, which loses
    // its "(仅本地)"; the busy text stays the same.
    QTest::newRow("one site, server, keep database")
        << QList<qint64>{5} << false << QList<qint64>{} << "keep"
        << "删除当前网站"
        << "网站"
        << "正在删除网站"
        << QStringList{u"check_all=false"_s, u"check_ids=5"_s, u"del_web=true"_s, u"del_db=false"_s};
    QTest::newRow("several sites, server, keep database")
        << QList<qint64>{5, 6} << false << QList<qint64>{} << "keep"
        << "删除已选中网站"
        << "批量删除已选中网站"
        << "正在删除网站"
        << QStringList{u"check_all=false"_s, u"check_ids=5"_s, u"check_ids=6"_s, u"del_web=true"_s,
                       u"del_db=false"_s};
    // Dropping the database is the branch that changes the busy text as well as the subject.
    QTest::newRow("one site, server and database")
        << QList<qint64>{5} << false << QList<qint64>{} << "drop"
        << "删除当前网站"
        << "网站及该网站数据库"
        << "正在删除网站及数据库"
        << QStringList{u"check_all=false"_s, u"check_ids=5"_s, u"del_web=true"_s, u"del_db=true"_s};
    // With check_all set, the selection is the whole filter minus uncheck_ids. The id list is
    // empty, so no check_ids line is sent, just uncheck_ids=9, and the title is the one for
    // several sites.
    QTest::newRow("all of the filter but one, server and database")
        << QList<qint64>{} << true << QList<qint64>{9} << "drop"
        << "删除已选中网站"
        << "已选中网站及网站数据库"
        << "正在删除网站及数据库"
        << QStringList{u"check_all=true"_s, u"uncheck_ids=9"_s, u"del_web=true"_s, u"del_db=true"_s};
}

// Each branch asks its questions, shows its status while web.delete runs, sends the filter and
// selection in order, and reopens the websites screen on its task tab.
void TestCommonActions::deleteWebsitesBranches()
{
    QFETCH(QList<qint64>, ids);
    QFETCH(bool, checkAll);
    QFETCH(QList<qint64>, uncheckIds);
    QFETCH(QString, path);
    QFETCH(QString, title);
    QFETCH(QString, subject);
    QFETCH(QString, status);
    QFETCH(QStringList, tail);

    // Holding the reply keeps the flow waiting at its request, so the busy overlay can be examined
    // before the answer clears it.
    m_fake->holdReplies(QStringLiteral("web.delete"));
    const SelectionState selection{.check_all = checkAll, .check_ids = ids, .uncheck_ids = uncheckIds};
    // The task is kept so that the end of the test can wait for the whole flow, including the
    // route change after the reply.
    auto task =
        deleteWebsites(m_screen, selection, WebsiteFilter::fromArguments(kScreenArguments), kScreenArguments);

    AlertDialog *first = nextAlert();
    QVERIFY(first);
    QCOMPARE(labelText(first, QStringLiteral("confirmTitle")), title);
    QCOMPARE(labelText(first, QStringLiteral("confirmMessage")),
             QStringLiteral("可以选择仅删除本地网站或同时将服务器上的网站一起删除。"));
    QCOMPARE(first->findChild<QPushButton *>(QStringLiteral("confirmButton"))->text(),
             QStringLiteral("仅删除本地"));
    QCOMPARE(first->findChild<QPushButton *>(QStringLiteral("cancelButton"))->text(),
             QStringLiteral("同时删除服务器"));
    QVERIFY(first->findChild<QToolButton *>(QStringLiteral("dialogCloseButton")));
    // Remembers the alert answered last, because the typed confirmation follows either the first
    // question or the database question.
    AlertDialog *previous = first;
    if (path == u"local") {
        press(first, QStringLiteral("confirmButton"));
    } else {
        // Cancel carries the second choice here and does not stop the flow; stopping is left to
        // the corner button.
        press(first, QStringLiteral("cancelButton"));
        AlertDialog *database = nextAlert(first);
        QVERIFY(database);
        QCOMPARE(labelText(database, QStringLiteral("confirmTitle")), QStringLiteral("删除数据库"));
        QCOMPARE(labelText(database, QStringLiteral("confirmMessage")),
                 QStringLiteral("请选择保留或者删除网站数据库？"));
        QCOMPARE(database->findChild<QPushButton *>(QStringLiteral("confirmButton"))->text(),
                 QStringLiteral("保留数据库"));
        QCOMPARE(database->findChild<QPushButton *>(QStringLiteral("cancelButton"))->text(),
                 QStringLiteral("删除数据库"));
        // The button roles are the cautious way round: confirm keeps the database and cancel
        // deletes it.
        press(database, path == u"keep" ? QStringLiteral("confirmButton") : QStringLiteral("cancelButton"));
        previous = database;
    }
    AlertDialog *confirm = nextAlert(previous);
    QVERIFY(confirm);
    QCOMPARE(labelText(confirm, QStringLiteral("permanentDeleteText")),
             QStringLiteral("该操作将永久删除 ") + subject +
                 QStringLiteral("，且无法撤销。是否继续该操作？"));
    typeConfirmation(confirm, QStringLiteral("确认删除"));
    press(confirm, QStringLiteral("deleteButton"));

    QVERIFY(m_fake->waitForHeld(QStringLiteral("web.delete")));
    QCOMPARE(overlayContent(), OverlayContent::Busy);
    QCOMPARE(overlayText(), status);
    // The filter comes before the selection. The keyword "a  b" gives a, an empty part and b, and
    // the empty one is sent as a line of its own.
    const QStringList head{u"method=web.delete"_s, u"tap=installed"_s, u"gid=3"_s,     u"host_id=7"_s,
                           u"keywords=a"_s,        u"keywords="_s,     u"keywords=b"_s};
    QCOMPARE(withoutToken(m_fake->lastRequest(QStringLiteral("web.delete")).fieldLines()), head + tail);

    // Moves away from the websites route while the reply is held. Otherwise the route check below
    // would pass even if the flow had not navigated at all.
    resetToRoute(QStringLiteral("/elsewhere"));
    m_fake->releaseHeld(QStringLiteral("web.delete"));
    QTRY_VERIFY(task.isReady());
    QCOMPARE(overlayContent(), OverlayContent::None);
    QCOMPARE(currentRouteName(), QStringLiteral("/site/web"));
    // Everything but tap carries over: gid 3, host_id 7, the title and the keyword stay, while tap
    // goes from installed to task.
    QJsonObject reopened = kScreenArguments;
    reopened.insert(QStringLiteral("tap"), QStringLiteral("task"));
    QCOMPARE(currentRouteArguments(), reopened);
    QCOMPARE(m_fake->requests(QStringLiteral("web.delete")).size(), 1);
}

// A screen showing one website passes no filter and no arguments: the absent filter keys go
// out empty, and the websites screen opens with its defaults.
void TestCommonActions::deleteOneWebsiteWithoutArguments()
{
    // Starts on a detail route, so arriving at /site/web must be the work of the flow.
    resetToRoute(QStringLiteral("/site/web_detail"), QJsonObject{{QStringLiteral("id"), 5}});
    auto task = deleteWebsites(m_screen, SelectionState{.check_ids = {5}});
    AlertDialog *first = nextAlert();
    QVERIFY(first);
    press(first, QStringLiteral("confirmButton"));
    AlertDialog *confirm = nextAlert(first);
    QVERIFY(confirm);
    typeConfirmation(confirm, QStringLiteral("确认删除"));
    press(confirm, QStringLiteral("deleteButton"));
    QTRY_VERIFY(task.isReady());
    // tap, gid and host_id are present with nothing after the equals sign, whereas keywords has no
    // line at all when there is no keyword.
    QCOMPARE(withoutToken(m_fake->lastRequest(QStringLiteral("web.delete")).fieldLines()),
             (QStringList{u"method=web.delete"_s, u"tap="_s, u"gid="_s, u"host_id="_s, u"check_all=false"_s,
                          u"check_ids=5"_s, u"del_web=false"_s, u"del_db=false"_s}));
    QCOMPARE(currentRouteName(), QStringLiteral("/site/web"));
    // The title was not passed by the flow; it comes from the default arguments of the route
    // registered in init().
    QCOMPARE(currentRouteArguments().value(u"title"_s).toString(), u"全部网站"_s);
}

// A refused delete shows msg in the error toast and leaves the screen and its arguments as
// they were; a later success reopens the task tab.
void TestCommonActions::deleteFailureKeepsScreen()
{
    // One refusal is queued, so it answers the first attempt; the second attempt gets the fake
    // back-end's usual reply and succeeds.
    m_fake->queueReplies(QStringLiteral("web.delete"),
                         {QByteArrayLiteral("{\"code\":3,\"msg\":\"网站正在执行任务\"}")});
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto task = deleteWebsites(m_screen, SelectionState{.check_ids = {5, 6}},
                                   WebsiteFilter::fromArguments(kScreenArguments), kScreenArguments);
        AlertDialog *first = nextAlert();
        QVERIFY(first);
        press(first, QStringLiteral("confirmButton"));
        AlertDialog *confirm = nextAlert(first);
        QVERIFY(confirm);
        typeConfirmation(confirm, QStringLiteral("确认删除"));
        press(confirm, QStringLiteral("deleteButton"));
        QTRY_VERIFY(task.isReady());
        // The checks for the refused attempt. The toast is tapped away at the end so that the
        // second attempt starts with a clear overlay.
        if (attempt == 0) {
            QCOMPARE(overlayContent(), OverlayContent::ErrorToast);
            QCOMPARE(overlayText(), QStringLiteral("网站正在执行任务"));
            QCOMPARE(currentRouteName(), QStringLiteral("/site/web"));
            QCOMPARE(currentRouteArguments(), kScreenArguments);
            tapAwayToast();
        }
    }
    // One request per attempt: the refused one was not sent again by itself.
    QCOMPARE(m_fake->requests(QStringLiteral("web.delete")).size(), 2);
    QCOMPARE(currentRouteArguments().value(QStringLiteral("tap")).toString(), QStringLiteral("task"));
}

// The number says how many alerts are answered before the next one is closed.
void TestCommonActions::deleteFlowEndsOnClose_data()
{
    QTest::addColumn<int>("closeAt");
    QTest::newRow("first question") << 0;
    QTest::newRow("database question") << 1;
    QTest::newRow("typed confirmation") << 2;
}

// Closing any of the alerts ends the flow without a request.
void TestCommonActions::deleteFlowEndsOnClose()
{
    QFETCH(int, closeAt);
    auto task = deleteWebsites(m_screen, SelectionState{.check_ids = {5}});
    AlertDialog *alert = nextAlert();
    QVERIFY(alert);
    // Cancel leads down the longest path. With closeAt 2, the first press chooses the server, the
    // second chooses to delete the database, and alert is then the typed confirmation.
    for (int step = 0; step < closeAt; ++step) {
        press(alert, QStringLiteral("cancelButton"));
        AlertDialog *next = nextAlert(alert);
        QVERIFY(next);
        alert = next;
    }
    // The first two alerts have a corner button that can be looked up by name; the typed
    // confirmation is closed through finish() without a value instead.
    if (closeAt < 2)
        QTest::mouseClick(alert->findChild<QToolButton *>(QStringLiteral("dialogCloseButton")),
                          Qt::LeftButton);
    else
        alert->finish();
    // The task has to complete when an alert is closed; a flow left waiting for an answer would
    // time out here.
    QTRY_VERIFY(task.isReady());
    QCOMPARE(topDialog(), nullptr);
    QVERIFY(m_fake->requests(QStringLiteral("web.delete")).isEmpty());
    QCOMPARE(overlayContent(), OverlayContent::None);
}

// The screen is the context of the flow. Deleting it during the first question must remove the
// alert and let the task end without sending a request.
void TestCommonActions::deleteFlowEndsWhenScreenGoes()
{
    auto task = deleteWebsites(m_screen, SelectionState{.check_ids = {5}});
    QVERIFY(nextAlert());
    // Deleting the child detaches it from the host window and clears m_screen, so cleanup() does
    // not delete it a second time.
    delete m_screen.data();
    QTRY_VERIFY(task.isReady());
    QCOMPARE(topDialog(), nullptr);
    QVERIFY(m_fake->requests(QStringLiteral("web.delete")).isEmpty());
}

// The filter read from a websites screen's arguments, as batch requests send it.
void TestCommonActions::websiteFilterFields_data()
{
    QTest::addColumn<QJsonObject>("arguments");
    QTest::addColumn<QStringList>("fields");

    QTest::newRow("all keys") << kScreenArguments
                              << QStringList{u"tap=installed"_s, u"gid=3"_s,     u"host_id=7"_s,
                                             u"keywords=a"_s,    u"keywords="_s, u"keywords=b"_s};
    // A missing key still sends its field, but empty; keywords is the exception and is left out.
    QTest::newRow("no keys: empty fields, no keywords")
        << QJsonObject() << QStringList{u"tap="_s, u"gid="_s, u"host_id="_s};
    // Text and number are both accepted for an id. Zero counts as a value, so host_id 0 goes out
    // as "0", while the missing tap goes out empty.
    QTest::newRow("numbers as text, one keyword")
        << QJsonObject{{u"gid"_s, u"12"_s}, {u"host_id"_s, 0}, {u"keyword"_s, u"example.com"_s}}
        << QStringList{u"tap="_s, u"gid=12"_s, u"host_id=0"_s, u"keywords=example.com"_s};
    // The split keeps empty parts at the end too: "blog " gives "blog" and one empty keyword.
    QTest::newRow("trailing blank gives an empty keyword")
        << QJsonObject{{u"tap"_s, u"tip"_s}, {u"keyword"_s, u"blog "_s}}
        << QStringList{u"tap=tip"_s, u"gid="_s, u"host_id="_s, u"keywords=blog"_s, u"keywords="_s};
}

// Sends the filter through a real request to see the fields as they arrive. The method line comes
// first because the request is created with it and appendTo() adds the filter behind it.
void TestCommonActions::websiteFilterFields()
{
    QFETCH(QJsonObject, arguments);
    QFETCH(QStringList, fields);
    m_fake->setReply(QStringLiteral("web.task.stop"), QJsonObject());
    Request request{{"method", "web.task.stop"}};
    WebsiteFilter::fromArguments(arguments).appendTo(request);
    auto task = requestBackend(request);
    QTRY_VERIFY(task.isReady());
    QCOMPARE(withoutToken(m_fake->lastRequest(QStringLiteral("web.task.stop")).fieldLines()),
             QStringList{u"method=web.task.stop"_s} + fields);
}

// The stand-in back-end answers web.delete.
void TestCommonActions::standinAnswersWebDelete()
{
    QTemporaryDir folder;
    StandinService service(folder.path());
    // This test sends no token of its own, so the service is told not to ask for one.
    service.requireTokens = false;
    // Port 0 lets the system pick a free port, so the address below can be built only after
    // listen() has succeeded.
    QVERIFY(service.listen(0));
    // From here on requests go to this service and not to the fake back-end; the check of its
    // request log confirms it.
    globals().backendBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(service.port());
    Request request{{"method", "web.delete"},
                    {"check_all", false},
                    {"check_ids", RequestValue::list({5})},
                    {"del_web", false},
                    {"del_db", false}};
    auto task = requestBackend(request);
    QTRY_VERIFY(task.isReady());
    // The task is already complete, so this just takes the reply out of it.
    const BackendReply reply = QCoro::waitFor(task);
    QCOMPARE(reply.code(), 0);
    QVERIFY(!service.requestLog().isEmpty());
    QCOMPARE(service.requestLog().last().method, QStringLiteral("web.delete"));
}

// Only http and https addresses with a host are opened. A message given by the caller replaces the
// standard success toast.
void TestCommonActions::openInBrowser_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("toast");

    QTest::newRow("http") << "http://a.example.com/wp-admin"
                          << "" << true << "已在浏览器打开";
    QTest::newRow("https with its own message") << "https://panel.example.com:8888/login"
                                                << "已打开面板" << true << "已打开面板";
    QTest::newRow("file") << "file:///etc/passwd"
                          << "" << false << "无法打开该地址";
    QTest::newRow("script") << "javascript:alert(1)"
                            << "" << false << "无法打开该地址";
    // The scheme is accepted but three slashes leave the host empty, so the address is refused for
    // that reason alone.
    QTest::newRow("no host") << "http:///path"
                             << "" << false << "无法打开该地址";
    QTest::newRow("empty") << ""
                           << "" << false << "无法打开该地址";
}

void TestCommonActions::openInBrowser()
{
    QFETCH(QString, address);
    QFETCH(QString, message);
    QFETCH(bool, opens);
    QFETCH(QString, toast);

    // Declared before the handlers are set, since QDesktopServices keeps a pointer to it until
    // they are removed.
    UrlRecorder recorder;
    // The refused schemes get a handler as well: if such an address were passed on, it would land
    // in the recorder and break the count of 0 instead of reaching the desktop.
    const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file"),
                              QStringLiteral("javascript")};
    for (const QString &scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &recorder, "open");
    // The leading :: is needed because this member function has the same name and would hide the
    // free one.
    const bool answered = ::openInBrowser(address, message);
    // Removed before the first check, because a failing QCOMPARE returns at once and would leave
    // handlers pointing to a recorder that no longer exists.
    for (const QString &scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);

    QCOMPARE(answered, opens);
    QCOMPARE(recorder.opened.size(), opens ? 1 : 0);
    // first() needs a list that is not empty, so it is read just for the rows that open something.
    if (opens)
        QCOMPARE(recorder.opened.first(), QUrl(address));
    // Success and refusal use the same kind of toast, so the text is what tells them apart.
    QCOMPARE(overlayContent(), OverlayContent::InfoToast);
    QCOMPARE(overlayText(), toast);
}

// The .moc include after this line is needed because the Q_OBJECT classes are declared in this
// source and not in a header.
QTEST_MAIN(TestCommonActions)
#include "test_common_actions.moc"

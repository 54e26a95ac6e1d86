// Every built screen and dialog against a back-end that answers badly: no crash, no busy
// indicator left once the bad reply is handled, no markup rendered, and once closed the screen
// or dialog is gone and nothing it started runs on.
//
// The screens and dialogs come from the client's route table and the dialog launchers (the
// factories set) at run time; routes that do little without arguments are opened
// a second time with typical ones. Each one is opened once against well-formed replies (the
// stand-in back-end) to learn which methods it sends; then each method in turn gets each bad
// reply while the others stay well-formed. The slow modes (never answers, answers after five
// seconds) apply to every method at once.
//
// Then the action rows (action_table.h): what a person presses on each screen and dialog, with
// one bad reply of each kind and the slow ones given to every request from the press on.
//
// BRIVELLO_HOSTILE_SHARD=k/n runs the k-th of n parts of the screens, dialogs and action rows,
// so that ctest runs the parts side by side.

#include "action_table.h"
#include "hostile_replies.h"
#include "launcher_table.h"

#include "base/app_globals.h"
#include "base/backend_link.h"
#include "app/dialog_table.h"
#include "app/main_window.h"
#include "common/navigation/navigation.h"
#include "common/navigation/navigator.h"
#include "app/route_table.h"
#include "account/sign_in.h"
#include "base/settings_store.h"
#include "common/dialogs/dialog_layer.h"
#include "common/overlay/overlay.h"
#include "standin_service.h"
#include "support/standin_fixture.h"
#include "support/fake_backend.h"
#include "support/quiet_screen.h"
#include "support/test_environment.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QScopeGuard>
#include <QElapsedTimer>
#include <QHash>
#include <QTimer>

#include <memory>

using HostileReplies::Mode;

namespace {
// Every reply comes five seconds late; the start-up's own calls, which the client gives up
// after five seconds without an answer, come three seconds late (still slow, not silent).
void slowDown(FakeBackend &fake)
{
    fake.setReplyDelay(5000);
    const int startupDelayMs = BackendLink::startupCallTimeoutMs - 2000;
    for (const char *method : {"api.pid.get", "api.init", "admin.auth"})
        fake.setReplyDelay(QString::fromLatin1(method), startupDelayMs);
}


const QString kQuietRoute = QuietScreen::route;
// How long after a reply the screen may take to calm down before it counts as stuck (busy for
// good, or asking again and again), and how long a screen may take to send its first request.
// Between two screens the suite waits for calm with it too: a request of the screen before that
// is still running would be taken for one of the next screen's. The bound is generous: a screen that calms returns at once,
// and a busy machine (2 cores running four tests) took 6 s over a megabyte in every text. A
// sanitizer build runs slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSettleMs = 10000 * 3;
#else
constexpr int kSettleMs = 10000;
#endif

// A screen or a dialog the suite opens.
struct Target
{
    QString name;
    std::function<void()> open;
    QStringList methods; // what it sent when opened against well-formed replies
    QString route;       // the route of a screen; empty for a dialog
    QString dialog;      // the class of the dialog a launcher shows first
};

// Where a busy indicator rightly stays after a bad reply: the home screen's start-up keeps it,
// with its status text, while it tries again (every code but 0, -2 and -12, as the reply is
// read), and after -7 or -13 (no mode here makes those: the home screen's own tests cover them).
struct KeptBusy
{
    QString route;
    QString method;
    Mode mode;
};

const QList<KeptBusy> &keptBusy()
{
    static const QList<KeptBusy> cases = [] {
        QList<KeptBusy> list;
        // Replies that give no code 0 (-101 for data that deciphers to nothing) or that never
        // arrive whole (101).
        for (Mode mode : {Mode::NotJson, Mode::JsonNotObject, Mode::Empty, Mode::CodeMissing, Mode::CodeMinusOneText,
                          Mode::CodeWordText, Mode::CodeReal, Mode::CodeNull, Mode::TextOneMegabyte,
                          Mode::TextMarkup, Mode::BodyCut, Mode::ConnectionDrops}) {
            list.append({RouteRegistry::homeRoute, QStringLiteral("admin.auth"), mode});
        }
        return list;
    }();
    return cases;
}

bool keepsBusy(const QString &route, const QString &method, Mode mode)
{
    return std::any_of(keptBusy().cbegin(), keptBusy().cend(), [&](const KeptBusy &kept) {
        return kept.route == route && kept.method == method && kept.mode == mode;
    });
}

bool keepsBusy(const Target &target, const QString &method, Mode mode)
{
    return keepsBusy(target.route, method, mode);
}

// What is shown on top now, by the name the suite gives it: the route of a screen of the
// client, the name of a dialog when the first dialog shown since it opened (firstDialog) is of
// the launcher's class; empty for anything else.
QString shownName(const Target &target, const QObject *firstDialog)
{
    if (!target.route.isEmpty()) {
        QWidget *screen = currentScreen();
        const bool quiet = qobject_cast<QuietScreen *>(screen);
        return screen && !quiet && currentRouteName() == target.route ? target.name : QString();
    }
    if (!topDialog() || !firstDialog)
        return {};
    if (QLatin1String(firstDialog->metaObject()->className()) != target.dialog) {
        qWarning().noquote() << "hostile suite:" << target.name << "showed a" << firstDialog->metaObject()->className()
                             << "first, not a" << target.dialog;
        return {};
    }
    return target.name;
}

// The dialogs shown since the last clear(), the first of them the one a launcher opened, even
// when it closed itself again before anything looked (it must then be gone too).
class FirstDialogShown final : public QObject
{
public:
    FirstDialogShown() { QCoreApplication::instance()->installEventFilter(this); }
    ~FirstDialogShown() override { QCoreApplication::instance()->removeEventFilter(this); }
    Q_DISABLE_COPY_MOVE(FirstDialogShown)

    void clear() { m_shown.clear(); }
    QPointer<QObject> first() const { return m_shown.isEmpty() ? QPointer<QObject>() : m_shown.first(); }
    const QList<QPointer<QObject>> &all() const { return m_shown; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *dialog = qobject_cast<DialogLayer *>(watched);
            if (dialog && !m_shown.contains(dialog))
                m_shown.append(dialog);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QList<QPointer<QObject>> m_shown;
};

// Messages of severity critical or worse, from anywhere in the process.
QStringList g_critical;
QtMessageHandler g_previousHandler = nullptr;

void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        g_critical.append(message.left(300));
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// Active timers of every window and of the application object's own children.
QStringList activeTimers()
{
    QStringList found;
    QList<QObject *> roots;
    for (QWidget *window : QApplication::topLevelWidgets())
        roots.append(window);
    roots.append(QCoreApplication::instance());
    for (QObject *root : std::as_const(roots)) {
        for (QTimer *timer : root->findChildren<QTimer *>()) {
            if (timer->isActive() && timer->interval() > 0) {
                const QObject *owner = timer->parent();
                found.append(QString::fromLatin1(owner ? owner->metaObject()->className() : "none") + u'/'
                             + (owner ? owner->objectName() : QString()) + u'/' + timer->objectName());
            }
        }
    }
    found.sort();
    return found;
}

// The timers running now that were not running before (a timer of before that has ended
// meanwhile, such as a toast's, is no fault).
QStringList timersAddedSince(const QStringList &before)
{
    QStringList added = activeTimers();
    for (const QString &timer : before)
        added.removeOne(timer);
    return added;
}

// Widgets that would render a back-end text as markup: a label or tool tip holding the marked
// text while not plain.
QStringList markupShown()
{
    const QString marker = QString::fromUtf16(HostileReplies::markupMarker);
    QStringList found;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        QList<QWidget *> widgets = window->findChildren<QWidget *>();
        widgets.append(window);
        for (QWidget *widget : std::as_const(widgets)) {
            if (auto *label = qobject_cast<QLabel *>(widget)) {
                const bool plain = label->textFormat() == Qt::PlainText
                                   || (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text()));
                if (label->text().contains(marker) && !plain)
                    found.append(QStringLiteral("label ") + label->objectName() + u'/'
                                 + QString::fromLatin1(label->parentWidget()->metaObject()->className()));
            }
            const QString tip = widget->toolTip();
            if (tip.contains(marker) && Qt::mightBeRichText(tip))
                found.append(QStringLiteral("tooltip of ") + widget->objectName() + u'/'
                             + QString::fromLatin1(widget->metaObject()->className()));
        }
    }
    return found;
}

QList<Mode> modesOf(const QString &group)
{
    return group == QLatin1String("slow") ? HostileReplies::slowModes() : HostileReplies::perMethodModes();
}

// The modes a press is tried with: one of each kind, and the slow ones.
QList<Mode> pressModes()
{
    return {Mode::NotJson,    Mode::CodeZeroText,    Mode::ListMissing,  Mode::IdText,
            Mode::TextMarkup, Mode::ConnectionDrops, Mode::NeverAnswers, Mode::AnswersAfterFiveSeconds};
}

// A request's method and fields but the session token: what a repeat of the same press sends
// again.
QString requestKey(const ReceivedRequest &request)
{
    QStringList fields = request.fieldLines();
    fields.removeIf([](const QString &line) { return line.startsWith(QLatin1String("access_token=")); });
    fields.prepend(request.method);
    return fields.join(u'\n');
}

// How long after a bad reply to a press its request may go once more (a second try), and no more.
constexpr qint64 kRepeatWindowMs = 2000;
// How long a screen stays quiet before it counts as done; how long it may go on without a
// request or an answer, and how long in all (a chain of slow waves, each of five seconds),
// before waiting for quiet gives up.
constexpr qint64 kQuietMs = 300;
constexpr qint64 kStuckMs = 3 * kSettleMs;
constexpr qint64 kQuietBoundMs = 12 * kSettleMs;

} // namespace

class TestHostileScreens final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // This part opened exactly its share of the built routes and the set dialog factories.
    void shareOpensAsBuilt();
    // The launcher table has an entry for every dialog factory.
    void launcherTableIsComplete();
    // One bad reply on one method at a time.
    void perMethod_data();
    void perMethod();
    // Every method held or delayed at once.
    void slowReplies_data();
    void slowReplies();
    // What a person presses, with every reply bad from the press on.
    void pressActions_data();
    void pressActions();

private:
    bool signInAgain();
    void discover();
    // Closes every dialog and screen above the quiet one and lets them go at once: a closed
    // screen waiting for its deletion could still tick (a refresh poll) while the next one opens,
    // and its request would be taken for the next screen's.
    // keepOverlay: the busy indicator stays.
    static void closeEverything(bool keepOverlay = false);
    // Closes every dialog and screen above the quiet one, then checks that nothing is left.
    // keepOverlay: the busy indicator the screen shows stays while it closes (what a late reply
    // then does with it is checked).
    // shown: what the target showed; it must be destroyed once closed.
    void closeAndCheck(const QStringList &timersBefore, const QPointer<QObject> &shown, bool keepOverlay = false);
    void closeAndCheck(const QStringList &timersBefore, const QList<QPointer<QObject>> &shown, bool keepOverlay = false);
    // Waits until the screen is quiet: everything sent is answered, nothing is held or in
    // flight, no busy indicator shows, and no new request comes, for kQuietMs on end. False
    // when nothing moves for kStuckMs, or after kQuietBoundMs in all.
    [[nodiscard]] bool waitForQuiet();
    void checkShown(const QString &what);
    // Opens the target and returns its screen (none for a dialog); from now on the first dialog
    // shown is watched for, as what a dialog target opened.
    QPointer<QObject> openTarget(const Target &target);
    // What must be gone once the target is closed: its screen, or the first dialog it showed.
    QPointer<QObject> openedBy(const Target &target, const QPointer<QObject> &screen) const;
    // keepBusy: the busy indicator may stay (see keptBusy()).
    bool settled(int timeoutMs, bool keepBusy = false);
    void addRows(const QString &group);
    QList<Target> allTargets();
    // The first record of the first list in the stand-in's reply to method.
    QJsonObject firstRecord(const QString &method);

    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<QTemporaryDir> m_standinData;
    std::unique_ptr<StandinService> m_standin;
    std::unique_ptr<FakeBackend> m_fake;
    std::unique_ptr<MainWindow> m_window;
    QList<Target> m_targets;
    // Every target, for the action rows to start from, and this part's action rows.
    QList<Target> m_allTargets;
    QList<ActionRow> m_actions;
    // What this part was to open and what it opened, by name.
    QStringList m_share;
    QStringList m_opened;
    // The session token of a signed-in administrator, for the home screen with a stored session.
    QString m_sessionToken;
    // The bad reply now applied: the method it applies to (empty for every method) and the mode.
    QString m_hostileMethod;
    std::optional<Mode> m_hostileMode;
    // The dialog a launcher target opened: the one that must be gone once closed.
    std::unique_ptr<FirstDialogShown> m_firstDialog;
};

void TestHostileScreens::initTestCase()
{
    g_previousHandler = qInstallMessageHandler(recordMessage);
    m_environment = std::make_unique<TestEnvironment>();
    SettingsStore *settings = m_environment->openSettings();
    // The usage agreement is accepted: the home screen's start goes on to its lists.
    settings->setString(QStringLiteral("agree"), globals().appVersion).waitForFinished();
    m_standinData = std::make_unique<QTemporaryDir>();
    m_standin = answeringStandin(m_standinData->path());

    m_fake = std::make_unique<FakeBackend>();
    m_fake->useAsBackend();
    m_fake->setDefaultReply([this](const ReceivedRequest &request) {
        const QByteArray wellFormed = m_standin->answer(request.form);
        if (!m_hostileMode || (!m_hostileMethod.isEmpty() && request.method != m_hostileMethod))
            return wellFormed;
        return HostileReplies::apply(*m_hostileMode, wellFormed);
    });
    installRouteTable();
    QuietScreen::install();
    installDialogTable();

    QVERIFY(signInAgain());

    m_window = std::make_unique<MainWindow>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    resetToRoute(kQuietRoute);
    m_firstDialog = std::make_unique<FirstDialogShown>();
    discover();
}

// A session of the demo administrator, stored when the home screen opens with one.
bool TestHostileScreens::signInAgain()
{
    const SignInResult signedIn = QCoro::waitFor(signIn(QStringLiteral("admin"), QStringLiteral("admin123")));
    m_sessionToken = globals().accessToken.value_or(QString());
    QCoro::waitFor(resetSignInState());
    return signedIn.step == SignInStep::SignedIn && !m_sessionToken.isEmpty();
}

void TestHostileScreens::cleanupTestCase()
{
    dismissOverlay();
    m_window.reset();
    flushDeferredDeletes();
    m_fake.reset();
    m_standin.reset();
    m_environment.reset();
    m_firstDialog.reset();
    qInstallMessageHandler(g_previousHandler);
}

void TestHostileScreens::init()
{
    g_critical.clear();
    m_hostileMode.reset();
    m_hostileMethod.clear();
    m_fake->setReplyDelay(0);
    m_fake->holdEveryReply(false);
    m_fake->clearFailures();
    m_fake->clearRequests();
}

void TestHostileScreens::closeEverything(bool keepOverlay)
{
    if (!keepOverlay)
        dismissOverlay();
    closeAllDialogs();
    resetToRoute(kQuietRoute);
    flushDeferredDeletes();
}

void TestHostileScreens::cleanup()
{
    m_hostileMode.reset();
    m_fake->setReplyDelay(0);
    m_fake->holdEveryReply(false);
    m_fake->clearFailures();
    m_fake->releaseHeld();
    closeEverything();
    [[maybe_unused]] const bool calm = settled(3000);
    dismissOverlay();
}

// Every answered request is in, nothing is held, no post is open, and no busy indicator shows,
// whatever its text (unless keepBusy: then it may).
bool TestHostileScreens::settled(int timeoutMs, bool keepBusy)
{
    return QTest::qWaitFor(
        [this, keepBusy] {
            return m_fake->heldCount() == 0 && BackendLink::requestsInFlight() == 0
                   && (keepBusy || overlayContent() != OverlayContent::Busy);
        },
        timeoutMs);
}

QJsonObject TestHostileScreens::firstRecord(const QString &method)
{
    return standinFirstRecord(*m_standin, method);
}

QList<Target> TestHostileScreens::allTargets()
{
    QList<Target> all;
    const auto screen = [](const QString &name, const QString &route, std::function<void()> open) {
        return Target{name, std::move(open), {}, route};
    };
    QStringList routes;
    for (const RouteDefinition &definition : buildRouteTable())
        routes.append(definition.name);
    routes.sort();
    for (const QString &route : std::as_const(routes)) {
        if (route == RouteRegistry::homeRoute) {
            // Nobody signed in: the home screen authorises and hands over to the login screen.
            all.append(screen(route, route, [] {
                globals().accessToken.reset();
                globals().settings->remove(QStringLiteral("access_token")).waitForFinished();
                openRoute(RouteRegistry::homeRoute);
            }));
        } else if (route != kQuietRoute) {
            all.append(screen(route, route, [route] { openRoute(route); }));
        }
    }

    // Routes that do little without arguments, with typical ones.
    all.append(screen(QStringLiteral("/ (stored session)"), RouteRegistry::homeRoute, [this] {
        const QString token = m_sessionToken;
        globals().accessToken = token;
        globals().settings->setString(QStringLiteral("access_token"), token).waitForFinished();
        openRoute(RouteRegistry::homeRoute);
    }));
    const QJsonObject host = firstRecord(QStringLiteral("host.search"));
    const QJsonObject package = firstRecord(QStringLiteral("app.pack.search"));
    const qint64 hostId = host.value(QStringLiteral("id")).toInteger();
    all.append(screen(QStringLiteral("/install (package, server)"), QStringLiteral("/install"),
                      [package] { openRoute(QStringLiteral("/install"), package); }));
    QJsonArray rows;
    for (int i = 1; i <= 2; ++i) {
        rows.append(QJsonObject{{QStringLiteral("domain"), QStringLiteral("hostile%1.example.com").arg(i)},
                                {QStringLiteral("title"), QStringLiteral("站点%1").arg(i)},
                                {QStringLiteral("gid"), 1},
                                {QStringLiteral("host_id"), hostId},
                                {QStringLiteral("host_name"), host.value(QStringLiteral("name"))}});
    }
    const QJsonObject aiBuild{{QStringLiteral("cache_key"), QStringLiteral("hostile")},
                              {QStringLiteral("web_map"), QJsonArray{QJsonArray{QString::number(hostId), rows}}}};
    all.append(screen(QStringLiteral("/ai_build (rows)"), QStringLiteral("/ai_build"),
                      [aiBuild] { openRoute(QStringLiteral("/ai_build"), aiBuild); }));
    const QJsonObject website = firstRecord(QStringLiteral("web.search"));
    all.append(screen(QStringLiteral("/site/web_detail (site)"), QStringLiteral("/site/web_detail"),
                      [website] { openRoute(QStringLiteral("/site/web_detail"), website); }));
    if (package.isEmpty() || host.isEmpty() || website.isEmpty())
        qWarning().noquote() << "hostile suite: the stand-in gave no package, server or website";

    const QList<LauncherEntry> launchers = launcherTable();
    for (const LauncherEntry &launcher : launchers) {
        if (launcher.isBuilt())
            all.append({QStringLiteral("dialog:") + launcher.name, launcher.open, {}, {}, launcher.dialog});
    }
    return all;
}

void TestHostileScreens::discover()
{
    const QList<Target> all = allTargets();
    m_allTargets = all;
    int shard = 0;
    int shards = 1;
    const QStringList part = qEnvironmentVariable("BRIVELLO_HOSTILE_SHARD").split(u'/');
    if (part.size() == 2 && part.at(1).toInt() > 0) {
        shard = part.at(0).toInt();
        shards = part.at(1).toInt();
    }
    // BRIVELLO_HOSTILE_ONLY=text keeps only the targets and action rows whose names hold text (to
    // try a few rows by hand).
    const QString only = qEnvironmentVariable("BRIVELLO_HOSTILE_ONLY");
    const bool openOnly = qEnvironmentVariableIntValue("BRIVELLO_HOSTILE_OPEN_ONLY") != 0;
    const QList<ActionRow> actions = actionTable();
    for (int i = 0; i < actions.size(); ++i) {
        if (i % shards == shard && actions.at(i).name.contains(only))
            m_actions.append(actions.at(i));
    }
    for (int i = 0; i < all.size(); ++i) {
        if (i % shards != shard || !all.at(i).name.contains(only))
            continue;
        Target target = all.at(i);
        m_share.append(target.name);
        m_fake->clearRequests();
        [[maybe_unused]] const QPointer<QObject> screen = openTarget(target);
        // A screen shows at once (the home screen may hand over to another soon after); a
        // dialog may wait for its first replies.
        QString shown = shownName(target, m_firstDialog->first());
        [[maybe_unused]] bool calm = settled(kSettleMs, true);
        if (shown.isEmpty())
            shown = shownName(target, m_firstDialog->first());
        // Only the home screen hands over to another (the login screen, signed out): any other
        // screen still shows once calm.
        if (!shown.isEmpty() && !target.route.isEmpty() && target.route != RouteRegistry::homeRoute
            && currentRouteName() != target.route) {
            qWarning().noquote() << "hostile suite:" << target.name << "handed over to" << currentRouteName();
            shown.clear();
        }
        if (shown.isEmpty()) {
            qWarning().noquote() << "hostile suite:" << target.name << "opened no screen or dialog of its own";
            closeEverything();
            calm = settled(kSettleMs);
            continue;
        }
        m_opened.append(shown);
        // A screen may send a second wave once the first replies are in: wait for quiet (unless
        // only the opening is checked here, BRIVELLO_HOSTILE_OPEN_ONLY: what it sends is not used).
        int seen = openOnly ? int(m_fake->requests().size()) : -1;
        while (seen != m_fake->requests().size()) {
            seen = m_fake->requests().size();
            [[maybe_unused]] const bool more = QTest::qWaitFor([&] { return m_fake->requests().size() != seen; }, 300);
            calm = settled(kSettleMs, true);
        }
        for (const QString &method : m_fake->methods()) {
            if (!target.methods.contains(method))
                target.methods.append(method);
        }
        qInfo().noquote() << "hostile suite:" << target.name << "sends" << target.methods.join(u' ');
        m_targets.append(target);
        closeEverything();
        calm = settled(kSettleMs);
    }
}

void TestHostileScreens::shareOpensAsBuilt()
{
    QStringList missed = m_share;
    for (const QString &name : std::as_const(m_opened))
        missed.removeOne(name);
    QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("opened no screen or dialog of its own: ") + missed.join(u", ")));
    QCOMPARE(m_opened, m_share);
}

void TestHostileScreens::launcherTableIsComplete()
{
    QStringList names;
    for (const LauncherEntry &launcher : launcherTable())
        names.append(launcher.name);
    QCOMPARE(QSet<QString>(names.cbegin(), names.cend()).size(), names.size());
    QVERIFY2(names.size() == factoryCount(),
             qPrintable(QStringLiteral("%1 launchers for %2 factories: a factory has no entry in launcherTable()")
                            .arg(names.size())
                            .arg(factoryCount())));
}

void TestHostileScreens::addRows(const QString &group)
{
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("mode");
    const QList<Mode> modes = modesOf(group);
    for (int t = 0; t < m_targets.size(); ++t) {
        const Target &target = m_targets.at(t);
        for (Mode mode : modes) {
            if (group == QLatin1String("slow")) {
                const QString row = target.name + u' ' + HostileReplies::name(mode);
                QTest::newRow(qPrintable(row)) << t << QString() << int(mode);
                continue;
            }
            // A target that sends nothing is still opened and closed once.
            const QStringList methods = target.methods.isEmpty() ? QStringList{QString()} : target.methods;
            for (const QString &method : methods) {
                const QString row = target.name + u' ' + method + u' ' + HostileReplies::name(mode);
                QTest::newRow(qPrintable(row)) << t << method << int(mode);
            }
            if (target.methods.isEmpty())
                break;
        }
    }
}

QPointer<QObject> TestHostileScreens::openTarget(const Target &target)
{
    m_firstDialog->clear();
    target.open();
    if (!target.route.isEmpty())
        return currentScreen();
    return {};
}

QPointer<QObject> TestHostileScreens::openedBy(const Target &target, const QPointer<QObject> &screen) const
{
    return target.route.isEmpty() ? m_firstDialog->first() : screen;
}

void TestHostileScreens::checkShown(const QString &what)
{
    const QStringList markup = markupShown();
    QVERIFY2(markup.isEmpty(), qPrintable(what + QStringLiteral(": markup rendered in ") + markup.join(u", ")));
    if (overlayContent() == OverlayContent::ErrorToast)
        QVERIFY2(!overlayText().trimmed().isEmpty(), qPrintable(what + QStringLiteral(": an error toast without text")));
    QVERIFY2(g_critical.isEmpty(), qPrintable(what + QStringLiteral(": ") + g_critical.join(u" | ")));
}

void TestHostileScreens::closeAndCheck(const QStringList &timersBefore, const QPointer<QObject> &shown,
                                       bool keepOverlay)
{
    closeAndCheck(timersBefore, QList<QPointer<QObject>>{shown}, keepOverlay);
}

void TestHostileScreens::closeAndCheck(const QStringList &timersBefore, const QList<QPointer<QObject>> &shown,
                                       bool keepOverlay)
{
    closeEverything(keepOverlay);
    m_fake->releaseHeld();
    QTRY_COMPARE_WITH_TIMEOUT(BackendLink::requestsInFlight(), 0, kSettleMs);
    // Closed is destroyed: nothing it holds (a timer, a wait) outlives it.
    for (const QPointer<QObject> &one : shown) {
        QVERIFY2(one.isNull(), qPrintable(QStringLiteral("still exists after it was closed: ")
                                          + QString::fromLatin1(one ? one->metaObject()->className() : "")));
    }
    // What a closed screen started must end with it: a late reply must not bring back the
    // busy overlay or leave it showing.
    QTRY_VERIFY_WITH_TIMEOUT(overlayContent() != OverlayContent::Busy, kSettleMs);
    dismissOverlay();
    QTRY_VERIFY2_WITH_TIMEOUT(timersAddedSince(timersBefore).isEmpty(),
                              qPrintable(QStringLiteral("timers left running: ") + timersAddedSince(timersBefore).join(u", ")), kSettleMs);
    QVERIFY2(g_critical.isEmpty(), qPrintable(g_critical.join(u" | ")));
}

void TestHostileScreens::perMethod_data()
{
    addRows(QStringLiteral("fast"));
}

void TestHostileScreens::perMethod()
{
    QFETCH(int, target);
    QFETCH(QString, method);
    QFETCH(int, mode);
    const Target &opened = m_targets.at(target);
    const Mode hostile = Mode(mode);
    const QStringList timersBefore = activeTimers();

    if (!method.isEmpty()) {
        if (hostile == Mode::BodyCut)
            m_fake->failNext(method, FakeBackend::Failure::Cut, 1000);
        else if (hostile == Mode::ConnectionDrops)
            m_fake->failNext(method, FakeBackend::Failure::Drop, 1000);
        else {
            m_hostileMethod = method;
            m_hostileMode = hostile;
        }
    }
    // The time runs from the moment the bad reply went out.
    QElapsedTimer sinceReply;
    const QMetaObject::Connection watch =
        connect(m_fake.get(), &FakeBackend::answerSent, this, [&](const QString &answered) {
            if (!sinceReply.isValid() && (method.isEmpty() || answered == method))
                sinceReply.start();
        });
    const auto unwatch = qScopeGuard([watch] { QObject::disconnect(watch); });
    const QPointer<QObject> shown = openTarget(opened);
    if (!method.isEmpty())
        QVERIFY(m_fake->waitForRequest(method, 1, kSettleMs));
    if (!sinceReply.isValid())
        sinceReply.start();
    const bool keepBusy = keepsBusy(opened, method, hostile);
    // A reply with a megabyte in every text runs to tens of megabytes: reading it takes its time.
    const int settleMs = hostile == Mode::TextOneMegabyte ? 3 * kSettleMs : kSettleMs;
    QVERIFY2(settled(settleMs, keepBusy), qPrintable(QStringLiteral("still busy: ") + overlayText().left(80)));
    // Where the busy indicator is kept, it is there: the list names no case that does not.
    if (keepBusy)
        QCOMPARE(overlayContent(), OverlayContent::Busy);
    if (qEnvironmentVariableIsSet("BRIVELLO_HOSTILE_TIMES"))
        qInfo().noquote() << "calm after" << sinceReply.elapsed() << "ms";
    QVERIFY2(sinceReply.elapsed() <= settleMs,
             qPrintable(QStringLiteral("took %1 ms to calm down after the reply").arg(sinceReply.elapsed())));
    checkShown(opened.name);
    m_fake->clearFailures();
    m_hostileMode.reset();
    closeAndCheck(timersBefore, openedBy(opened, shown));
}

void TestHostileScreens::slowReplies_data()
{
    addRows(QStringLiteral("slow"));
}

void TestHostileScreens::slowReplies()
{
    QFETCH(int, target);
    QFETCH(int, mode);
    const Target &opened = m_targets.at(target);
    const QStringList timersBefore = activeTimers();

    if (Mode(mode) == Mode::NeverAnswers) {
        m_fake->holdEveryReply();
        const QPointer<QObject> shown = openTarget(opened);
        if (!opened.methods.isEmpty())
            QVERIFY(m_fake->waitForHeld(opened.methods.first(), 1, kSettleMs));
        checkShown(opened.name);
        // Closed while waiting: then the replies come.
        m_fake->holdEveryReply(false);
        closeAndCheck(timersBefore, openedBy(opened, shown), true);
        return;
    }

    slowDown(*m_fake);
    const QPointer<QObject> shown = openTarget(opened);
    // Each wave of requests takes five seconds; once the last reply is in and the screen is
    // quiet, the busy overlay must be gone.
    QVERIFY2(waitForQuiet(), qPrintable(QStringLiteral("never quiet: ") + overlayText().left(80)));
    QVERIFY2(settled(kSettleMs), qPrintable(QStringLiteral("still busy: ") + overlayText().left(80)));
    checkShown(opened.name);
    m_fake->setReplyDelay(0);
    closeAndCheck(timersBefore, openedBy(opened, shown));
}

bool TestHostileScreens::waitForQuiet()
{
    // A screen may post its next wave a moment after a reply, and between the two it may write
    // to disk (a signed-in session's token, with its sync, under the busy indicator): quiet is
    // what holds once all of that is over, whatever the machine's load. A chain of slow waves
    // takes as long as it takes, as long as something moves.
    qsizetype sent = -1;
    int answered = -1;
    QElapsedTimer moved;
    moved.start();
    QElapsedTimer waited;
    waited.start();
    QElapsedTimer calm;
    for (;;) {
        const qsizetype sentNow = m_fake->requests().size();
        const int answeredNow = m_fake->answeredCount();
        if (sentNow != sent || answeredNow != answered) {
            sent = sentNow;
            answered = answeredNow;
            moved.restart();
            calm.invalidate();
        }
        const bool calmNow = answeredNow >= sentNow && BackendLink::requestsInFlight() == 0 && m_fake->heldCount() == 0
                             && overlayContent() != OverlayContent::Busy;
        if (!calmNow)
            calm.invalidate();
        else if (!calm.isValid())
            calm.start();
        if (calm.isValid() && calm.elapsed() >= kQuietMs)
            return true;
        if (moved.elapsed() > kStuckMs || waited.elapsed() > kQuietBoundMs)
            return false;
        QTest::qWait(10);
    }
}

void TestHostileScreens::pressActions_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("mode");
    for (int a = 0; a < m_actions.size(); ++a) {
        for (Mode mode : pressModes()) {
            const QString row = m_actions.at(a).name + u' ' + HostileReplies::name(mode);
            QTest::newRow(qPrintable(row)) << a << int(mode);
        }
    }
}

void TestHostileScreens::pressActions()
{
    QFETCH(int, action);
    QFETCH(int, mode);
    const ActionRow &row = m_actions.at(action);
    const Mode hostile = Mode(mode);
    const auto start = std::find_if(m_allTargets.cbegin(), m_allTargets.cend(),
                                    [&row](const Target &target) { return target.name == row.start; });
    QVERIFY2(start != m_allTargets.cend(), qPrintable(QStringLiteral("starts from no target: ") + row.start));
    const QStringList timersBefore = activeTimers();

    // Each run starts from the demo data: a press before (a deletion) went through to it. The
    // new stand-in knows no session yet: the administrator signs in to it again.
    m_standin.reset();
    m_standinData = std::make_unique<QTemporaryDir>();
    m_standin = answeringStandin(m_standinData->path());
    QVERIFY(signInAgain());
    if (row.prepare)
        row.prepare(*m_standin);
    // What the start sends by itself is learnt from its opening on, and the routes shown on the
    // way to the press from then on.
    m_fake->clearRequests();
    QStringList routesShown;
    QMetaObject::Connection routeShown = connect(m_window->navigator(), &Navigator::topChanged, this,
                                                 [&routesShown] { routesShown.append(currentRouteName()); });
    const auto unwatchRoutes = qScopeGuard([&routeShown] { QObject::disconnect(routeShown); });
    const QPointer<QObject> screen = openTarget(*start);
    QVERIFY2(waitForQuiet(), qPrintable(QStringLiteral("never quiet before the press: ") + overlayText().left(80)));
    QVERIFY2(settled(kSettleMs), qPrintable(QStringLiteral("busy before the press: ") + overlayText().left(80)));
    if (row.reach) {
        QVERIFY2(row.reach(), qPrintable(QStringLiteral("could not reach the press: ") + row.name));
        QVERIFY2(waitForQuiet(), qPrintable(QStringLiteral("never quiet before the press: ") + overlayText().left(80)));
        QVERIFY2(settled(kSettleMs), qPrintable(QStringLiteral("busy before the press: ") + overlayText().left(80)));
    }
    // The routes the row names were shown on the way, or are on top now, as it presses.
    QObject::disconnect(routeShown);
    routesShown.append(currentRouteName());
    for (const QString &route : row.routes) {
        QVERIFY2(routesShown.contains(route),
                 qPrintable(QStringLiteral("did not reach %1 on the way to the press (shown: %2)")
                                .arg(route, routesShown.join(u", "))));
    }
    const auto shown = [&] {
        QList<QPointer<QObject>> all = m_firstDialog->all();
        all.prepend(openedBy(*start, screen));
        return all;
    };

    // What the start sent before the press: sent again with the same fields, or of a method it
    // sent more than once by itself (a refresh on a timer), it is not the press's request.
    QSet<QString> sentBefore;
    QHash<QString, int> timesSent;
    for (const ReceivedRequest &request : m_fake->requests()) {
        sentBefore.insert(requestKey(request));
        ++timesSent[request.method];
    }
    const auto byItself = [&](const ReceivedRequest &request) {
        return sentBefore.contains(requestKey(request)) || timesSent.value(request.method) > 1;
    };

    // From the press on, every reply is bad.
    switch (hostile) {
    case Mode::NeverAnswers:
        m_fake->holdEveryReply();
        break;
    case Mode::AnswersAfterFiveSeconds:
        slowDown(*m_fake);
        break;
    case Mode::ConnectionDrops:
        m_fake->failEvery(FakeBackend::Failure::Drop);
        break;
    default:
        m_hostileMethod.clear();
        m_hostileMode = hostile;
        break;
    }
    // The press's request, and the requests that repeat it, by when they came after its bad
    // reply. A bad reply goes out as the request is read, before any other request is read: the
    // first answer after the press's request is its own.
    QElapsedTimer sinceReply;
    QList<qint64> repeatsAt;
    // The posts of the press's request (by their Content-Type, which holds the boundary), and
    // when, in the dropped-connection mode, the HTTP client sent one of them again.
    QSet<QByteArray> postsSent;
    QList<qint64> resentAt;
    std::optional<ReceivedRequest> pressed;
    bool answerNext = false;
    const QMetaObject::Connection answered = connect(m_fake.get(), &FakeBackend::answerSent, this, [&] {
        if (answerNext && !sinceReply.isValid())
            sinceReply.start();
        answerNext = false;
    });
    const QMetaObject::Connection received = connect(m_fake.get(), &FakeBackend::requestReceived, this, [&] {
        const ReceivedRequest request = m_fake->requests().constLast();
        if (!pressed) {
            if (row.method.isEmpty() ? byItself(request) : request.method != row.method)
                return;
            const QStringList fields = request.fieldLines();
            if (!std::all_of(row.fields.cbegin(), row.fields.cend(),
                             [&fields](const QString &field) { return fields.contains(field); }))
                return;
            pressed = request;
            postsSent.insert(request.contentType);
            answerNext = true;
            return;
        }
        if (requestKey(request) != requestKey(*pressed))
            return;
        const qint64 at = sinceReply.isValid() ? sinceReply.elapsed() : 0;
        // A post whose connection was dropped may come once more as the very same post (its
        // boundary too): Qt's HTTP client sending it again on a new connection, before the
        // screen learns of any failure. Only a new post is the screen asking again.
        if (hostile == Mode::ConnectionDrops && postsSent.contains(request.contentType)) {
            resentAt.append(at);
            return;
        }
        postsSent.insert(request.contentType);
        repeatsAt.append(at);
    });
    const auto unwatch = qScopeGuard([answered, received] {
        QObject::disconnect(answered);
        QObject::disconnect(received);
    });
    QVERIFY2(row.press(), qPrintable(QStringLiteral("could not press: ") + row.name));
    QVERIFY2(QTest::qWaitFor([&] { return pressed.has_value(); }, kSettleMs),
             qPrintable(QStringLiteral("the press sent nothing new: ") + row.name
                        + (row.method.isEmpty() ? QString() : QStringLiteral(" (no ") + row.method + u')')));

    if (hostile == Mode::NeverAnswers) {
        QVERIFY(m_fake->waitForHeld(pressed->method, 1, kSettleMs));
        checkShown(row.name);
        m_fake->holdEveryReply(false);
        closeAndCheck(timersBefore, shown(), true);
        return;
    }
    if (hostile == Mode::AnswersAfterFiveSeconds) {
        QVERIFY2(waitForQuiet(), qPrintable(QStringLiteral("never quiet: ") + overlayText().left(80)));
        QVERIFY2(settled(kSettleMs), qPrintable(QStringLiteral("still busy: ") + overlayText().left(80)));
        checkShown(row.name);
        m_fake->setReplyDelay(0);
        closeAndCheck(timersBefore, shown());
        return;
    }
    const int settleMs = hostile == Mode::TextOneMegabyte ? 3 * kSettleMs : kSettleMs;
    // A press that leads to the home screen (signing out) may leave it trying again, busy.
    const auto calm = [&] {
        const bool homeKeepsBusy = currentRouteName() == RouteRegistry::homeRoute
                                   && keepsBusy(RouteRegistry::homeRoute, QStringLiteral("admin.auth"), hostile);
        return m_fake->heldCount() == 0 && BackendLink::requestsInFlight() == 0
               && (homeKeepsBusy || overlayContent() != OverlayContent::Busy);
    };
    QVERIFY2(QTest::qWaitFor([&] { return sinceReply.isValid(); }, settleMs),
             qPrintable(QStringLiteral("the press's request got no answer: ") + pressed->method));
    QVERIFY2(QTest::qWaitFor(calm, settleMs), qPrintable(QStringLiteral("still busy: ") + overlayText().left(80)));
    // A bad reply may be tried once more, never again and again.
    QTest::qWait(int(std::max<qint64>(0, kRepeatWindowMs - sinceReply.elapsed())));
    if (qEnvironmentVariableIsSet("BRIVELLO_HOSTILE_TIMES")) {
        const auto join = [](const QList<qint64> &times) {
            QStringList texts;
            for (qint64 at : times)
                texts.append(QString::number(at));
            return texts.join(u' ');
        };
        qInfo().noquote() << "repeats at" << join(repeatsAt) << "ms, sent again by the HTTP client at" << join(resentAt)
                          << "ms";
    }
    const auto inWindow = std::count_if(repeatsAt.cbegin(), repeatsAt.cend(), [](qint64 at) { return at <= kRepeatWindowMs; });
    QVERIFY2(inWindow <= 1, qPrintable(QStringLiteral("%1 sent %2 times more within %3 ms of its bad reply")
                                           .arg(pressed->method)
                                           .arg(inWindow)
                                           .arg(kRepeatWindowMs)));
    checkShown(row.name);
    m_fake->clearFailures();
    m_hostileMode.reset();
    closeAndCheck(timersBefore, shown());
}

QTEST_MAIN(TestHostileScreens)
#include "tst_hostile_screens.moc"

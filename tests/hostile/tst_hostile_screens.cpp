// Every built screen and dialog against a back-end that answers badly: no crash, no stuck busy
// overlay, no markup rendered, nothing left running once closed.
//
// The screens and dialogs come from the route and dialog tables at run time. Each one is opened
// once against well-formed replies (the stand-in back-end) to learn which methods it sends; then
// each method in turn gets each bad reply while the others stay well-formed. The slow modes
// (never answers, answers after five seconds) apply to every method at once.
//
// BRIVELLO_HOSTILE_SHARD=k/n runs the k-th of n parts of the screens and dialogs, so that ctest
// runs the parts side by side.

#include "hostile_replies.h"
#include "launcher_table.h"

#include "base/app_globals.h"
#include "base/backend_link.h"
#include "app/dialog_table.h"
#include "app/main_window.h"
#include "common/navigation.h"
#include "app/placeholder_screen.h"
#include "app/route_table.h"
#include "common/dialog_layer.h"
#include "common/overlay.h"
#include "standin_service.h"
#include "support/fake_backend.h"
#include "support/test_environment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QScopeGuard>
#include <QElapsedTimer>
#include <QTimer>

#include <memory>

using HostileReplies::Mode;

namespace {

const QString kQuietRoute = QStringLiteral("/product/tag");
// How long after a reply the screen may take to calm down; a sanitizer build runs slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSettleMs = 2000 * 4;
#else
constexpr int kSettleMs = 2000;
#endif

// A screen or a dialog the suite opens.
struct Target
{
    QString name;
    std::function<void()> open;
    QStringList methods; // what it sent when opened against well-formed replies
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

} // namespace

class TestHostileScreens final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // One bad reply on one method at a time.
    void perMethod_data();
    void perMethod();
    // Every method held or delayed at once.
    void slowReplies_data();
    void slowReplies();

private:
    void discover();
    // Closes every dialog and screen above the quiet one, then checks that nothing is left.
    // keepOverlay: the busy indicator the screen shows stays while it closes (what a late reply
    // then does with it is checked).
    void closeAndCheck(const QStringList &timersBefore, bool keepOverlay = false);
    void checkShown(const QString &what);
    bool settled(int timeoutMs, const QString &busyTextBefore = {});
    void addRows(const QString &group);

    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<QTemporaryDir> m_standinData;
    std::unique_ptr<StandinService> m_standin;
    std::unique_ptr<FakeBackend> m_fake;
    std::unique_ptr<MainWindow> m_window;
    QList<Target> m_targets;
    // The bad reply now applied: the method it applies to (empty for every method) and the mode.
    QString m_hostileMethod;
    std::optional<Mode> m_hostileMode;
};

void TestHostileScreens::initTestCase()
{
    g_previousHandler = qInstallMessageHandler(recordMessage);
    m_environment = std::make_unique<TestEnvironment>();
    m_environment->openSettings();
    m_standinData = std::make_unique<QTemporaryDir>();
    m_standin = std::make_unique<StandinService>(m_standinData->path());
    m_standin->requireTokens = false;
    FormData init;
    init.append({QStringLiteral("method"), "api.init"});
    m_standin->answer(init);

    m_fake = std::make_unique<FakeBackend>();
    m_fake->useAsBackend();
    m_fake->setDefaultReply([this](const ReceivedRequest &request) {
        const QByteArray wellFormed = m_standin->answer(request.form);
        if (!m_hostileMode || (!m_hostileMethod.isEmpty() && request.method != m_hostileMethod))
            return wellFormed;
        return HostileReplies::apply(*m_hostileMode, wellFormed);
    });
    installRouteTable();
    installDialogTable();
    m_window = std::make_unique<MainWindow>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    resetToRoute(kQuietRoute);
    discover();
}

void TestHostileScreens::cleanupTestCase()
{
    dismissOverlay();
    m_window.reset();
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    m_fake.reset();
    m_standin.reset();
    m_environment.reset();
    qInstallMessageHandler(g_previousHandler);
}

void TestHostileScreens::init()
{
    g_critical.clear();
    m_hostileMode.reset();
    m_hostileMethod.clear();
    m_fake->setReplyDelay(0);
    m_fake->holdEveryReply(false);
    m_fake->clearRequests();
}

void TestHostileScreens::cleanup()
{
    m_hostileMode.reset();
    m_fake->setReplyDelay(0);
    m_fake->holdEveryReply(false);
    m_fake->clearFailures();
    m_fake->releaseHeld();
    dismissOverlay();
    closeAllDialogs();
    resetToRoute(kQuietRoute);
    [[maybe_unused]] const bool calm = settled(3000);
}

// Every answered request is in, nothing is held, no post is open, and the busy overlay is gone
// or says, with a text of its own since the request, what is going on (the home screen's
// start-up shows why it tries again).
bool TestHostileScreens::settled(int timeoutMs, const QString &busyTextBefore)
{
    return QTest::qWaitFor(
        [this, busyTextBefore] {
            const bool explained = !overlayText().trimmed().isEmpty() && overlayText() != busyTextBefore;
            return m_fake->heldCount() == 0 && BackendLink::requestsInFlight() == 0
                   && (overlayContent() != OverlayContent::Busy || explained);
        },
        timeoutMs);
}

void TestHostileScreens::discover()
{
    QList<Target> all;
    const QStringList routes = RouteRegistry::names();
    for (const QString &route : routes) {
        if (route != kQuietRoute)
            all.append({route, [route] { openRoute(route); }, {}});
    }
    const QList<LauncherEntry> launchers = launcherTable();
    for (const LauncherEntry &launcher : launchers) {
        if (launcher.isBuilt())
            all.append({QStringLiteral("dialog:") + launcher.name, launcher.open, {}});
    }

    int shard = 0;
    int shards = 1;
    const QStringList part = qEnvironmentVariable("BRIVELLO_HOSTILE_SHARD").split(u'/');
    if (part.size() == 2 && part.at(1).toInt() > 0) {
        shard = part.at(0).toInt();
        shards = part.at(1).toInt();
    }
    for (int i = 0; i < all.size(); ++i) {
        if (i % shards != shard)
            continue;
        Target target = all.at(i);
        m_fake->clearRequests();
        target.open();
        // A route whose screen is not built yet stays out.
        if (!target.name.startsWith(QLatin1String("dialog:")) && qobject_cast<PlaceholderScreen *>(currentScreen())) {
            resetToRoute(kQuietRoute);
            continue;
        }
        [[maybe_unused]] bool calm = settled(5000);
        // A screen may send a second wave once the first replies are in: wait for quiet.
        int seen = -1;
        while (seen != m_fake->requests().size()) {
            seen = m_fake->requests().size();
            [[maybe_unused]] const bool more = QTest::qWaitFor([&] { return m_fake->requests().size() != seen; }, 300);
            calm = settled(5000);
        }
        for (const QString &method : m_fake->methods()) {
            if (!target.methods.contains(method))
                target.methods.append(method);
        }
        qInfo().noquote() << "hostile suite:" << target.name << "sends" << target.methods.join(u' ');
        m_targets.append(target);
        dismissOverlay();
        closeAllDialogs();
        resetToRoute(kQuietRoute);
        calm = settled(5000);
    }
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

void TestHostileScreens::checkShown(const QString &what)
{
    const QStringList markup = markupShown();
    QVERIFY2(markup.isEmpty(), qPrintable(what + QStringLiteral(": markup rendered in ") + markup.join(u", ")));
    if (overlayContent() == OverlayContent::ErrorToast)
        QVERIFY2(!overlayText().trimmed().isEmpty(), qPrintable(what + QStringLiteral(": an error toast without text")));
    QVERIFY2(g_critical.isEmpty(), qPrintable(what + QStringLiteral(": ") + g_critical.join(u" | ")));
}

void TestHostileScreens::closeAndCheck(const QStringList &timersBefore, bool keepOverlay)
{
    if (!keepOverlay)
        dismissOverlay();
    closeAllDialogs();
    resetToRoute(kQuietRoute);
    m_fake->releaseHeld();
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    QTRY_COMPARE_WITH_TIMEOUT(BackendLink::requestsInFlight(), 0, kSettleMs);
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
    QString busyTextBefore;
    const QMetaObject::Connection watch =
        connect(m_fake.get(), &FakeBackend::answerSent, this, [&](const QString &answered) {
            if (!sinceReply.isValid() && (method.isEmpty() || answered == method)) {
                sinceReply.start();
                busyTextBefore = overlayText();
            }
        });
    const auto unwatch = qScopeGuard([watch] { QObject::disconnect(watch); });
    opened.open();
    if (!method.isEmpty())
        QVERIFY(m_fake->waitForRequest(method, 1, 5000));
    if (!sinceReply.isValid())
        sinceReply.start();
    QVERIFY2(settled(kSettleMs, busyTextBefore), qPrintable(QStringLiteral("still busy: ") + overlayText().left(80)));
    QVERIFY2(sinceReply.elapsed() <= kSettleMs,
             qPrintable(QStringLiteral("took %1 ms to calm down after the reply").arg(sinceReply.elapsed())));
    checkShown(opened.name);
    m_fake->clearFailures();
    m_hostileMode.reset();
    closeAndCheck(timersBefore);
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
        opened.open();
        if (!opened.methods.isEmpty())
            QVERIFY(m_fake->waitForHeld(opened.methods.first(), 1, 5000));
        checkShown(opened.name);
        // Closed while waiting: then the replies come.
        m_fake->holdEveryReply(false);
        closeAndCheck(timersBefore, true);
        return;
    }

    m_fake->setReplyDelay(5000);
    opened.open();
    // Each wave of requests takes five seconds; once the last reply is in (nothing posted is
    // open), the busy overlay must be gone within the usual time.
    QTRY_VERIFY_WITH_TIMEOUT(m_fake->answeredCount() >= m_fake->requests().size()
                                 && BackendLink::requestsInFlight() == 0,
                             30000);
    QVERIFY2(settled(kSettleMs, QStringLiteral("-")), qPrintable(QStringLiteral("still busy: ") + overlayText().left(80)));
    checkShown(opened.name);
    m_fake->setReplyDelay(0);
    closeAndCheck(timersBefore);
}

QTEST_MAIN(TestHostileScreens)
#include "tst_hostile_screens.moc"

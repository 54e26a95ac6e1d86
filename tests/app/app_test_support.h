#pragma once

#include "app/main_window.h"
#include "common/navigation/navigation.h"
#include "support/quiet_screen.h"
#include "app/route_table.h"
#include "common/window/application_exit.h"
#include "common/dialogs/dialog_launcher.h"
#include "common/dialogs/dialog_layer.h"
#include "common/overlay/overlay.h"
#include "support/fake_backend.h"
#include "support/test_environment.h"

#include <QCoroTask>
#include <QDir>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <memory>
#include <optional>

// What an awaited operation came back with, filled in by record().
template<typename T>
struct Outcome
{
    bool done = false;
    T value{};
};

template<typename T>
QCoro::Task<> record(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome)
{
    T value = co_await std::move(task);
    outcome->value = std::move(value);
    outcome->done = true;
}

inline QCoro::Task<> recordDone(QCoro::Task<> task, std::shared_ptr<Outcome<bool>> outcome)
{
    co_await std::move(task);
    outcome->value = true;
    outcome->done = true;
}

// Starts task and returns where its result will be.
template<typename T>
std::shared_ptr<Outcome<T>> start(QCoro::Task<T> task)
{
    auto outcome = std::make_shared<Outcome<T>>();
    record<T>(std::move(task), outcome);
    return outcome;
}

inline std::shared_ptr<Outcome<bool>> startVoid(QCoro::Task<> task)
{
    auto outcome = std::make_shared<Outcome<bool>>();
    recordDone(std::move(task), outcome);
    return outcome;
}

// The real main window against a fake back-end, with the route table installed, every
// launcher without a factory (it opens nothing), and the home screen open. The home screen is
// a quiet screen unless the real one is asked for: the real one authorises with the back-end
// as it opens, so it is opened only by openHome(), once the test has scripted the back-end.
class ShellFixture
{
public:
    enum class Home { Placeholder, Real };

    explicit ShellFixture(Home home = Home::Placeholder)
    {
        m_fake.useAsBackend();
        m_environment.openSettings();
        ApplicationExit::resetForTesting();
        DialogLauncher::factories() = {};
        installRouteTable();
        QuietScreen::install();
        if (home == Home::Placeholder)
            installPlaceholderHome();
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        m_window->activateWindow();
        if (home == Home::Placeholder)
            openHome();
    }
    ~ShellFixture()
    {
        dismissOverlay();
        m_window.reset();
        ApplicationExit::resetForTesting();
        // Let the waits that the closed window completed run to their end.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    // "/" as a quiet screen, for tests of everything but the home screen.
    static void installPlaceholderHome() { QuietScreen::installAsHome(); }

    void openHome() { resetToRoute(QStringLiteral("/")); }

    bool ready() { return QTest::qWaitForWindowExposed(m_window.get()) && QTest::qWaitForWindowActive(m_window.get()); }
    MainWindow &window() { return *m_window; }
    FakeBackend &fake() { return m_fake; }
    TestEnvironment &environment() { return m_environment; }

private:
    TestEnvironment m_environment;
    FakeBackend m_fake;
    std::unique_ptr<MainWindow> m_window;
};

// A dialog whose buttons finish it with a given result, for driving the dialog host.
class ScriptedDialog final : public DialogLayer
{
public:
    explicit ScriptedDialog(const QJsonValue &saveResult, QWidget *parent = nullptr) : DialogLayer(parent)
    {
        setObjectName(QStringLiteral("scriptedDialog"));
        setMinimumSize(360, 200);
        m_save = new QPushButton(QStringLiteral("保存"), this);
        m_save->setObjectName(QStringLiteral("saveButton"));
        m_save->setDefault(true);
        m_save->setGeometry(20, 140, 100, 40);
        m_cancel = new QPushButton(QStringLiteral("取消"), this);
        m_cancel->setObjectName(QStringLiteral("cancelButton"));
        m_cancel->setGeometry(140, 140, 100, 40);
        QObject::connect(m_save, &QPushButton::clicked, this, [this, saveResult] { finish(saveResult); });
        QObject::connect(m_cancel, &QPushButton::clicked, this, [] { closeRoute(); });
    }
    QSize sizeHint() const override { return {360, 200}; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QPushButton *m_save;
    QPushButton *m_cancel;
};

// The part of screen's scrolled content that lies under its page frame's back button, in the
// window's coordinates: empty while the content stays clear of it.
inline QRect underBackButton(QWidget *screen, QScrollArea *scroll)
{
    auto *back = screen->findChild<QPushButton *>(QStringLiteral("backButton"));
    if (!back || !back->isVisible() || !scroll)
        return {};
    QWidget *window = screen->window();
    const QRect button(back->mapTo(window, QPoint(0, 0)), back->size());
    QWidget *viewport = scroll->viewport();
    return button.intersected(QRect(viewport->mapTo(window, QPoint(0, 0)), viewport->size()));
}

inline void saveScreenshot(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

#pragma once

#include <functional>

// The one way the application ends. The flow runs once: the busy overlay with "正在关闭软件",
// api.exit to the back-end (waited for at most exitWaitMs, so a hung back-end never keeps the
// application open; a refusal or a transport failure is ignored), the overlay dismissed, then
// the application quits. A request while the flow runs is ignored.
namespace ApplicationExit {

inline constexpr int exitWaitMs = 3000;

// Starts the exit flow unless it runs already. The main window's close request, the title
// strip's close button and every other way to quit come here.
void request();
bool isStarted();
// True once the flow is over: the main window then lets itself close.
bool isFinished();

// What the flow does last; QCoreApplication::quit by default. Tests put a recorder here.
void setQuitHandler(std::function<void()> quit);
// Back to the state at process start (tests only).
void resetForTesting();

} // namespace ApplicationExit

// The same as ApplicationExit::request().
void requestApplicationExit();

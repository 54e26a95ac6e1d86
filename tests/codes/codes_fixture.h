#pragma once

#include "building/building_fixture.h"
#include "support/quiet_screen.h"

#include "common/dialogs/common_actions.h"
#include "common/navigation/navigation.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>

// Helpers of the code library screen tests: records as the back-end sends them and the screens
// opened in the real main window over a scripted back-end.
namespace CodesTest {

inline QJsonObject group(qint64 id, const QString &name)
{
    return {{"id", id}, {"name", name}};
}

inline QJsonObject snippet(qint64 id, const QString &content, qint64 sort = 0)
{
    return {{"id", id}, {"content", content}, {"sort", sort}};
}

// Snippets from..to, each "<p>代码n</p>".
inline QJsonArray snippets(qint64 from, qint64 to)
{
    QJsonArray list;
    for (qint64 id = from; id <= to; ++id)
        list.append(snippet(id, QStringLiteral("<p>代码%1</p>").arg(id)));
    return list;
}

inline QByteArray codePage(const QJsonArray &list, qint64 total)
{
    return BuildingTest::json({{"code", 0}, {"msg", ""}, {"code_list", list}, {"total", total}});
}

// The screen on top once it is of type T and its first load has ended.
template <typename T> T *openScreen(const QString &route, const QJsonObject &arguments = {})
{
    openRoute(route, arguments);
    T *screen = nullptr;
    [[maybe_unused]] const bool opened =
        QTest::qWaitFor([&] { return (screen = qobject_cast<T *>(currentScreen())) != nullptr; });
    if (screen && !QTest::qWaitFor([] { return overlayContent() != OverlayContent::Busy; }))
        return nullptr;
    return screen;
}

// The window with the route table and dialogs installed, on a quiet screen.
struct CodesShell
{
    CodesShell()
    {
        installDialogTable();
        resetToRoute(QuietScreen::route);
    }
    ShellFixture shell;
};

} // namespace CodesTest

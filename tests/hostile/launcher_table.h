#pragma once

#include <QList>
#include <QString>

#include <functional>

// Every dialog launcher, with the arguments a screen would typically open it with, and whether
// its dialog is built (its factory is set). The suite opens the built ones.
struct LauncherEntry
{
    QString name;
    std::function<bool()> isBuilt;
    // Opens the dialog without waiting for it.
    std::function<void()> open;
};

QList<LauncherEntry> launcherTable();

#pragma once

#include <QList>
#include <QString>

#include <functional>

// Every dialog launcher, with the arguments a screen would typically open it with, and whether
// its dialog is built (its factory is set). The suite opens the built ones. The Cloudflare
// account picker is no dialog factory but a task that opens its own dialogs; it is opened here
// like the others, on behalf of the screen on top.
struct LauncherEntry
{
    QString name;
    std::function<bool()> isBuilt;
    // Opens the dialog without waiting for it.
    std::function<void()> open;
};

QList<LauncherEntry> launcherTable();

// How many members DialogLauncher::Factories has: the table must hold one entry for each.
int factoryCount();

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
    // The class of the dialog it shows first, written as a literal in the entry:
    // tools/check_action_rows.py reads it from the source, the suite checks it is what shows.
    QString dialog;
    std::function<bool()> isBuilt;
    // Opens the dialog without waiting for it.
    std::function<void()> open;
};

QList<LauncherEntry> launcherTable();

// How many members DialogLauncher::Factories has: the table must hold one entry for each.
int factoryCount();

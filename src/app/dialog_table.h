#pragma once

// Registers every dialog with the dialog launchers (DialogLauncher::factories()); a launcher
// left without a factory opens nothing and returns nothing.
void installDialogTable();

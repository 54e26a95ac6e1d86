#pragma once

// Registers the dialogs built so far with the dialog launchers (DialogLauncher::factories());
// every launcher not registered here opens a placeholder dialog.
void installDialogTable();

#include "app/dialog_table.h"

#include "common/dialog_launcher.h"

void installDialogTable()
{
    // Each dialog, once built, adds its factory here, for example:
    //   factories.serverDialog = [](const QJsonObject &host) { return new ServerDialog(host); };
    [[maybe_unused]] DialogLauncher::Factories &factories = DialogLauncher::factories();
}

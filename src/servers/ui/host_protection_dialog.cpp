#include "servers/ui/host_protection_dialog.h"

#include "common/placeholder_dialog.h"

#include <QObject>

QCoro::Task<std::optional<QJsonObject>> setHostProtection(QObject *context, QJsonObject host)
{
    auto *dialog = new PlaceholderDialog(QStringLiteral("HostProtectionDialog"), host);
    if (context)
        QObject::connect(context, &QObject::destroyed, dialog, [dialog] { dialog->finish(); });
    co_await showDialog(dialog);
    co_return std::nullopt;
}

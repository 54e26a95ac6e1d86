#pragma once

#include "common/dialogs/dialog_layer.h"

#include <QCoroTask>
#include <QJsonObject>

#include <functional>

class LabelledCheckbox;
class NumberStepper;
class TextInput;

// The server's anti-CC / anti-SCAN protection ("Fail2ban-批量设置"): service state, the tries,
// periods, ban times and ports of both rules, which rules apply and to which websites. Works
// on a copy of the record's config.fail2Ban; "执行" sends it with host.config.set and the dialog
// stays open. Closes without a result.
class HostProtectionDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HostProtectionDialog)

public:
    // onSet runs with the sent map after each successful "执行".
    HostProtectionDialog(const QJsonObject &host,
                         std::function<void(const QJsonObject &protection)> onSet = {},
                         QWidget *parent = nullptr);

    // The map the dialog edits (its zero figures and empty ports replaced when it opened).
    const QJsonObject &protection() const { return m_protection; }

private:
    QCoro::Task<> submit();
    void setFlag(const QString &key, bool value);
    void redraw();
    NumberStepper *stepper(const QString &key, const QString &hint);
    TextInput *portInput(const QString &key, const QString &hint);
    LabelledCheckbox *checkbox(const QString &label, const QString &objectName,
                               std::function<void(bool)> onChange);

    qint64 m_hostId;
    QJsonObject m_protection;
    std::function<void(const QJsonObject &)> m_onSet;

    LabelledCheckbox *m_on = nullptr;
    LabelledCheckbox *m_off = nullptr;
    LabelledCheckbox *m_cc = nullptr;
    LabelledCheckbox *m_scan = nullptr;
    LabelledCheckbox *m_oldSites = nullptr;
    LabelledCheckbox *m_newSites = nullptr;
    QList<NumberStepper *> m_steppers;
    QList<TextInput *> m_ports;
};

// Shows the protection settings of a server and completes when the dialog has closed (or
// context went). onSet runs with the map after each successful "执行": the new config.fail2Ban
// of the record.
QCoro::Task<> setHostProtection(QObject *context, QJsonObject host,
                                std::function<void(const QJsonObject &protection)> onSet = {});

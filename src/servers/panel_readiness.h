#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

// The readiness check that comes before the panel actions of a server ("访问宝塔面板",
// "一键防爆破"): a panel whose bt_status is 0 or -1 is still being installed.
struct PanelReadiness
{
    enum class State {
        Ready,      // go on with host (the row's record, or the one fetched again)
        Installing, // still installing: show message ("正在安装，请稍等。") in the info toast
        Failed      // host.get failed: show message (the reply's msg) in the error toast
    };
    State state = State::Ready;
    QJsonObject host;
    QString message;
};

// Whether the record's panel is still being installed (bt_status 0 or -1).
bool isPanelInstalling(const QJsonObject &host);

// Ready at once, without a request, when the row's panel is not installing. Otherwise asks
// host.get for the server again (the screen shows its busy overlay around this when
// isPanelInstalling is true) and answers from the fetched record.
QCoro::Task<PanelReadiness> checkPanelReadiness(QJsonObject host);

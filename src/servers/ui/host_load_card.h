#pragma once

#include "servers/host_load_view.h"
#include "servers/server_load_monitor.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class LoadGauge;
class QFrame;
class QPushButton;
class QScrollArea;
class TextLabel;

// The live load of one server on its card: the load, CPU and memory gauges with their words,
// and beside them the server's facts or its latest log ("连接失败01" while the back-end cannot be
// reached). A tap on the log copies it. An installed Chinese-edition panel without a vendor
// account is covered by a notice with "马上绑定". While live the card keeps a connection to the
// back-end's load socket (ServerLoadMonitor); a card out of view can drop it.
class HostLoadCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HostLoadCard)

public:
    // onLogHover: false while the pointer is over the log, true when it leaves.
    HostLoadCard(const QJsonObject &host, std::function<void(bool listScrolls)> onLogHover,
                 QWidget *parent = nullptr);
    ~HostLoadCard() override;

    // The record changed: the connection is opened again only when its connection key did.
    void setHost(const QJsonObject &host);
    const QJsonObject &host() const { return m_host; }
    // Live: connected (and reconnecting) to the load socket; not live: no connection.
    void setLive(bool live);
    bool isLive() const { return m_monitor != nullptr; }
    ServerLoadMonitor *monitor() const { return m_monitor; }
    const HostLoadView &view() const { return m_view; }

    LoadGauge *loadGauge() const { return m_load; }
    LoadGauge *cpuGauge() const { return m_cpu; }
    LoadGauge *memoryGauge() const { return m_memory; }
    QFrame *logBox() const { return m_logBox; }
    QWidget *notice() const { return m_notice; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> bind();
    void onViewChanged();
    void copyLog();
    void redraw();

    QJsonObject m_host;
    std::function<void(bool)> m_onLogHover;
    HostLoadView m_view;
    QPointer<ServerLoadMonitor> m_monitor;
    bool m_pointerOverLog = false;

    LoadGauge *m_load = nullptr;
    LoadGauge *m_cpu = nullptr;
    LoadGauge *m_memory = nullptr;
    TextLabel *m_loadWord = nullptr;
    TextLabel *m_cpuLabel = nullptr;
    TextLabel *m_memoryLabel = nullptr;
    QWidget *m_facts = nullptr;
    TextLabel *m_address = nullptr;
    TextLabel *m_cpuFact = nullptr;
    TextLabel *m_memoryFact = nullptr;
    TextLabel *m_os = nullptr;
    QFrame *m_logBox = nullptr;
    TextLabel *m_logTitle = nullptr;
    QScrollArea *m_logScroll = nullptr;
    TextLabel *m_logContent = nullptr;
    QWidget *m_notice = nullptr;
};

#pragma once

#include <QThread>

// Runs the stand-in service on a thread of its own, as the library form of the back-end does.
class StandinThread final : public QThread
{
    Q_OBJECT

public:
    StandinThread(quint16 port, QString dataFolder);

protected:
    void run() override;

private:
    quint16 m_port;
    QString m_dataFolder;
};

#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Writes the areas' files on a thread of its own, so that answering a request does not wait
// for the disk. Each file is written whole and replaced at once (QSaveFile), readable by its
// owner only. A newer version of a file still waiting replaces the older one, so under a burst
// of requests a file is written less often, never out of order.
class AreaWriter final
{
public:
    AreaWriter();
    // Writes what still waits, then ends.
    ~AreaWriter();
    AreaWriter(const AreaWriter &) = delete;
    AreaWriter &operator=(const AreaWriter &) = delete;

    // Queues the area's contents for the file at path.
    void write(const QString &path, const QJsonObject &area);
    // Returns once nothing for path waits or is being written.
    void waitFor(const QString &path);
    // Called on the writer's thread after each file is written.
    void setOnWritten(std::function<void()> onWritten);

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_written;
    QHash<QString, QJsonObject> m_waiting;
    QStringList m_order;
    QString m_writing;
    std::function<void()> m_onWritten;
    bool m_stopping = false;
    std::thread m_thread;
};

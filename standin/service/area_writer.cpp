/*
 * Passes file contents from callers to one writing thread through a queue of paths and a map with
 * the newest contents of each. The mutex guards both but is released during disk work.
 */
#include "area_writer.h"

#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

namespace {
void writeFile(const QString &path, const QJsonObject &area)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(area).toJson(QJsonDocument::Compact));
    if (file.commit())
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
} // namespace

AreaWriter::AreaWriter() : m_thread([this] { run(); })
{
}

AreaWriter::~AreaWriter()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void AreaWriter::write(const QString &path, const QJsonObject &area)
{
    {
        const std::lock_guard lock(m_mutex);
        // A path keeps its place in the queue: A, B, then A again writes the second A, then B.
        if (!m_waiting.contains(path))
            m_order.append(path);
        m_waiting.insert(path, area);
    }
    m_wake.notify_one();
}

void AreaWriter::waitFor(const QString &path)
{
    std::unique_lock lock(m_mutex);
    // A path leaves m_waiting before its file is written, so m_writing is checked too.
    m_written.wait(lock, [this, &path] { return !m_waiting.contains(path) && m_writing != path; });
}

void AreaWriter::setOnWritten(std::function<void()> onWritten)
{
    const std::lock_guard lock(m_mutex);
    m_onWritten = std::move(onWritten);
}

void AreaWriter::run()
{
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_stopping || !m_order.isEmpty(); });
        if (m_order.isEmpty())
            return; // stopping, and everything is written
        const QString path = m_order.takeFirst();
        QJsonObject area = m_waiting.take(path);
        m_writing = path;
        lock.unlock();
        writeFile(path, area);
        area = QJsonObject();
        lock.lock();
        // Runs with the mutex held, so a callback that calls write() or waitFor() would deadlock.
        // waitFor() returns only after it.
        if (m_onWritten)
            m_onWritten();
        m_writing.clear();
        m_written.notify_all();
    }
}

/*
 * Resumes coroutines that wait for a result by way of posted events. complete() stores the value,
 * takes over the list of waiters and posts an event for each to one shared receiver, whose event()
 * resumes the handle.
 */
#include "base/pending_result.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>

namespace {

const QEvent::Type resumeEventType = QEvent::Type(QEvent::registerEventType());

class ResumeEvent final : public QEvent
{
public:
    explicit ResumeEvent(std::coroutine_handle<> handle) : QEvent(resumeEventType), handle(handle) {}
    std::coroutine_handle<> handle;
};

// Lives on the user-interface thread and resumes the waiters posted to it.
class Resumer final : public QObject
{
public:
    bool event(QEvent *event) override
    {
        if (event->type() != resumeEventType)
            return QObject::event(event);
        static_cast<ResumeEvent *>(event)->handle.resume();
        return true;
    }
};

QObject *resumer()
{
    // The receiver is a child of the application object and dies with it; the pointer then turns
    // null and the next call makes a new one.
    static QPointer<Resumer> instance;
    if (!instance) {
        instance = new Resumer;
        instance->setParent(QCoreApplication::instance());
    }
    return instance;
}

} // namespace

PendingResult::PendingResult() : m_state(std::make_shared<State>()) {}

void PendingResult::complete(const QJsonValue &value) const
{
    if (m_state->done)
        return;
    // Set before the waiters run, as await_resume() reads the value; an await that starts from now
    // on does not suspend.
    m_state->done = true;
    m_state->value = value;
    std::vector<std::coroutine_handle<>> waiters;
    waiters.swap(m_state->waiters);
    for (std::coroutine_handle<> waiter : waiters)
        QCoreApplication::postEvent(resumer(), new ResumeEvent(waiter), Qt::LowEventPriority);
}

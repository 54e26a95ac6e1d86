#pragma once

#include <QJsonValue>

#include <coroutine>
#include <memory>
#include <vector>

// A result that arrives once and that coroutines await: a screen's close value, a dialog's
// saved record. Awaiting needs no live emitter, so a waiter is resumed even when the object
// that completed the result is deleted right after. Waiters resume from the event loop (never
// inside complete()), after the events already queued, so a caller whose screen was closed in
// the same turn sees its guard cleared.
class PendingResult
{
public:
    PendingResult();

    // The first completion wins; later ones are ignored.
    void complete(const QJsonValue &value = QJsonValue(QJsonValue::Undefined)) const;
    bool isDone() const { return m_state->done; }
    QJsonValue value() const { return m_state->value; }

    struct State
    {
        bool done = false;
        QJsonValue value = QJsonValue(QJsonValue::Undefined);
        std::vector<std::coroutine_handle<>> waiters;
    };

    class Awaiter
    {
    public:
        explicit Awaiter(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        bool await_ready() const noexcept { return m_state->done; }
        void await_suspend(std::coroutine_handle<> waiter) { m_state->waiters.push_back(waiter); }
        QJsonValue await_resume() const { return m_state->value; }

    private:
        std::shared_ptr<State> m_state;
    };

    Awaiter operator co_await() const { return Awaiter(m_state); }

private:
    std::shared_ptr<State> m_state;
};

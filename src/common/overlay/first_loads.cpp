/*
 * Waits for several running loads and gives one combined outcome. Each load gets a wrapper
 * coroutine that notes a failure in a shared state, which the join reads once all wrappers have
 * finished.
 */
#include "common/overlay/first_loads.h"

#include "common/overlay/overlay.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace {

struct JoinState
{
    bool failed = false;
    QString lastFailure;
};

// Awaits one load and notes its failure in the order the replies arrive.
QCoro::Task<> noteOutcome(QCoro::Task<BackendReply> load, std::shared_ptr<JoinState> state)
{
    const BackendReply reply = co_await std::move(load);
    if (!reply.ok()) {
        state->failed = true;
        state->lastFailure = reply.msg();
    }
}

} // namespace

QCoro::Task<bool> awaitFirstLoads(QObject *context, std::vector<QCoro::Task<BackendReply>> loads,
                                  FailureToast toast)
{
    QPointer<QObject> guard(context);
    auto state = std::make_shared<JoinState>();
    std::vector<QCoro::Task<>> notes;
    notes.reserve(loads.size());
    // All wrappers start before the first is awaited, so lastFailure follows arrival: if load 2
    // fails before load 1, the message of load 1 is kept.
    for (QCoro::Task<BackendReply> &load : loads)
        notes.push_back(noteOutcome(std::move(load), state));
    for (QCoro::Task<> &note : notes)
        co_await std::move(note);
    if (!guard)
        co_return false;
    if (state->failed) {
        showFailureToast(toast, state->lastFailure);
        co_return false;
    }
    dismissStatusToast();
    co_return true;
}

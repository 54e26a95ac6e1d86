#pragma once

#include "base/backend_reply.h"
#include "common/overlay/failure_toast.h"

#include <QCoroTask>

#include <vector>

class QObject;

// The join of a screen's first loads that run at the same time (the lists a screen fills when
// it opens). Each load is a task started by the caller (so they all run at once) that applies
// its own successful reply and returns it. When every load has replied:
// - all succeeded: the busy overlay is dismissed and the result is true;
// - otherwise the msg of the failure that came last shows in the error toast, or in the info
//   toast when the caller asks for it (it takes the busy overlay's place and stays until
//   tapped), and the result is false.
// Nothing is shown when context is gone by then; the result is false.
//
//     std::vector<QCoro::Task<BackendReply>> loads;
//     loads.push_back(loadGroups());
//     loads.push_back(loadPackages());
//     const bool loaded = co_await awaitFirstLoads(this, std::move(loads));
QCoro::Task<bool> awaitFirstLoads(QObject *context, std::vector<QCoro::Task<BackendReply>> loads,
                                  FailureToast toast = FailureToast::Error);

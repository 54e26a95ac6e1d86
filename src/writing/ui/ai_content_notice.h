#pragma once

#include <QCoroTask>

class QObject;

// The notice shown before AI-written content is published on a schedule: the user must review
// what gets published. Completes when it closes: false when the user went back ("返回"), true
// otherwise.
QCoro::Task<bool> confirmAiContentNotice(QObject *context);

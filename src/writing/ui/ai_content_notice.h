#pragma once

#include <QCoroTask>

class QObject;

// The notice shown before AI-written content is published on a schedule: the user must review
// what gets published. Completes when it closes: true only when the user agreed ("我知道了");
// false when they went back ("返回") or it was closed any other way.
QCoro::Task<bool> confirmAiContentNotice(QObject *context);

#pragma once

#include <QString>

// Which toast a shared flow shows its failures in (screens differ in that).
enum class FailureToast { Error, Info };
void showFailureToast(FailureToast kind, const QString &message);

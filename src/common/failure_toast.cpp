/*
 * Sends Info messages to the info toast and others to the error toast.
 */
#include "common/failure_toast.h"

#include "common/overlay.h"

void showFailureToast(FailureToast kind, const QString &message)
{
    if (kind == FailureToast::Info)
        showInfoToast(message);
    else
        showErrorToast(message);
}

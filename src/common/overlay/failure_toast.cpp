/*
 * Routes a failure message to the info or error toast by kind.
 */
#include "common/overlay/failure_toast.h"

#include "common/overlay/overlay.h"

void showFailureToast(FailureToast kind, const QString &message)
{
    if (kind == FailureToast::Info)
        showInfoToast(message);
    else
        showErrorToast(message);
}

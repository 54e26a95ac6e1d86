/*
 * Hands the API-token page to the browser and shows the success toast only if that worked.
 */
#include "servers/ui/cdn_account_actions.h"

#include "common/dialogs/common_actions.h"
#include "common/overlay/overlay.h"
#include "servers/cdn_account_requests.h"

void openCdnApiTokenPage()
{
    if (openInBrowser(CdnAccounts::apiTokenPageUrl().toString()))
        showSuccessToast(QStringLiteral("已在浏览器打开"));
}

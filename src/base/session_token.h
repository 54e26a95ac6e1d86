#pragma once

#include <QCoroTask>
#include <QString>

// The session token of this run (AppGlobals::accessToken) and its copy in the settings, which
// the next start reads. Both change together here.

// token becomes the run's token at once and is then kept in the settings (awaiting the write).
// False when the settings refused it (it could not be sealed): the run goes on with token, and
// the token they held before is removed, so that the next start asks for a sign-in.
QCoro::Task<bool> keepSessionToken(QString token);

// The run has no token any more, and the settings keep none (awaiting the write).
QCoro::Task<> dropSessionToken();

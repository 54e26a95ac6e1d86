#pragma once

class QNetworkAccessManager;

// Replies still open when the application object goes away are cancelled, and the event loop
// runs until they are gone (a moment at most): every step that awaits one finishes with its
// transport failure, and Qt's network thread lets go of what it held for them. Each long-lived
// network manager is registered once, right after it is made.
void cancelOpenRepliesAtExit(QNetworkAccessManager *manager);

#pragma once

class QNetworkAccessManager;
class QObject;

// Every long-lived network manager is registered once, right after it is made, with the object
// that owns it (the manager itself when nothing else does). They all end together, while the
// event loop still runs: when the application is about to quit, and in tests as their
// environment goes (the test framework never quits the application).
void cancelOpenRepliesAtExit(QNetworkAccessManager *manager, QObject *owner = nullptr);

// Ends every registered manager now: open replies are cancelled and events run until they are
// gone (a moment at most), so every step that awaits one finishes with its transport failure;
// then each owner is destroyed, and with it Qt's network thread and the connections it kept
// alive. A manager asked for later is made anew. What is still registered when the
// application object goes is ended the same way then.
void releaseNetworkManagers();

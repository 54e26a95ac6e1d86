#pragma once

class QApplication;

// Runs the start-up steps: settings, the window, then the back-end. Returns the exit code.
int runClient(QApplication &app);

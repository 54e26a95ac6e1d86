#pragma once

#include <QCoroTask>

class MainWindow;
class QApplication;

// Runs the start-up steps: the window and its ready sequence, the overlay's style, the
// settings, the first screen, then the back-end. Returns the exit code.
int runClient(QApplication &app);

// Qt's own standard texts (buttons, context menus) in Simplified Chinese.
bool installQtTranslations(QApplication &app);
// The busy overlay's style: fading circle, dark, indicator 45, corner radius 10.
void configureLoadingOverlay();
// Opens the settings store and keeps it in the global state. Nothing that reads settings runs
// before it has finished.
QCoro::Task<> loadPreferences();
// The root view inside the window: the route table, the dialog table and the first route "/".
void buildRootApp(MainWindow &window);

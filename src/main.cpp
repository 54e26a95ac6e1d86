/*
 * Runs the client inside a font preload that begins before QApplication exists.
 */
#include "app/font_preload.h"
#include "app/startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    FontPreload fonts;
    QApplication app(argc, argv);
    fonts.applicationReady();
    const int code = runClient(app);
    fonts.finish();
    return code;
}

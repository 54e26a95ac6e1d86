/*
 * Gives the application its font and a single style sheet, joined from a resource file and two
 * generated sections. If the file can't be opened, the generated sections are used alone.
 */
#include "common/style/app_style.h"

#include "common/style/style.h"

#include <QApplication>
#include <QFile>
#include <QFont>

QString appStyleSheet()
{
    QFile file(QStringLiteral(":/brivello/common/app_style.qss"));
    if (!file.open(QIODevice::ReadOnly))
        return Style::controlsStyleSheet() + Style::frameStyleSheet();
    // The window's own section, then the controls' and the frame's sections built from the
    // palette.
    return QString::fromUtf8(file.readAll()) + Style::controlsStyleSheet() + Style::frameStyleSheet();
}

void applyAppStyle(QApplication &app)
{
    // The mark sits on the application object, so another application object in the same process
    // is styled anew.
    if (app.property("brivelloStyled").toBool())
        return;
    app.setProperty("brivelloStyled", true);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans"), QStringLiteral("sans-serif")});
    font.setPixelSize(14);
    app.setFont(font);
    app.setStyleSheet(appStyleSheet());
}

#pragma once

#include "frame/screen_test_support.h"

#include "app/dialog_table.h"
#include "base/json_read.h"
#include "common/dialogs/alert_dialog.h"
#include "common/dialogs/dialog_layer.h"
#include "common/forms/labelled_checkbox.h"
#include "common/style/text_label.h"
#include "common/lists/tile_grid.h"
#include "core/reply_json.h"
#include "support/file_drops.h"

#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>

// Helpers of the site-building screen tests.
namespace BuildingTest {

// n packages named prefix + number, with md5, version and (but for every third) no picture.
inline QJsonArray packages(int n, const QString &prefix, int firstId = 1)
{
    QJsonArray list;
    for (int i = 0; i < n; ++i) {
        const int id = firstId + i;
        list.append(QJsonObject{{"id", id},
                                {"md5", QStringLiteral("md5-%1").arg(id)},
                                {"name", QString(prefix + QString::number(id))},
                                {"version", i % 2 == 0 ? QStringLiteral("1.%1").arg(i) : QString()},
                                {"image", QString()},
                                {"base", "WordPress"}});
    }
    return list;
}

inline QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The dialog on top once it is of type T (and has the object name when given).
template <typename T> T *waitForDialog(const QString &objectName = {})
{
    T *dialog = nullptr;
    [[maybe_unused]] const bool shown = QTest::qWaitFor([&] {
        dialog = dynamic_cast<T *>(topDialog());
        return dialog && (objectName.isEmpty() || dialog->objectName() == objectName);
    });
    return dialog && (objectName.isEmpty() || dialog->objectName() == objectName) ? dialog : nullptr;
}

// The fields the request sent, without the token.
inline QStringList sent(const ReceivedRequest &request)
{
    QStringList lines = request.fieldLines();
    lines.removeIf([](const QString &line) { return line.startsWith(QStringLiteral("access_token=")); });
    return lines;
}

// Drags urls over target and drops them there, as the desktop's drag and drop delivers them.
inline void dropFiles(QWidget *target, const QList<QUrl> &urls)
{
    dropFilesOn(target, urls);
}

// Clicks a point of widget that its children let through (the top left corner, inside).
inline void tap(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, 12));
}

// Ticks or unticks a LabelledCheckbox by its box, as the user clicks it.
inline void clickBox(LabelledCheckbox *box)
{
    box->box()->click();
}

template <typename T> QList<T *> tilesOf(TileGrid *grid)
{
    QList<T *> found;
    for (QWidget *tile : grid->tiles()) {
        if (auto *typed = qobject_cast<T *>(tile))
            found.append(typed);
    }
    return found;
}

} // namespace BuildingTest

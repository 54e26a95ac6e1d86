#pragma once

#include "common/dialogs/dialog_layer.h"

#include <QList>
#include <QUrl>

class FileDropArea;

// "导入图片": a place (320 by 200) to drop pictures from the desktop. Closes with the local paths
// of everything dropped, in drop order (nothing is filtered), or with nothing by its close button.
class ImageDropDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImageDropDialog)

public:
    explicit ImageDropDialog(QWidget *parent = nullptr);

    FileDropArea *dropArea() const { return m_area; }

private:
    void take(const QList<QUrl> &urls);

    FileDropArea *m_area = nullptr;
};

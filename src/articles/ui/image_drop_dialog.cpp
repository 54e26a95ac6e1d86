/*
 * Turns the URLs of one drop into an array of path strings, in a single pass, and closes the
 * dialog with it.
 */
#include "articles/ui/image_drop_dialog.h"

#include "common/dialogs/dialog_parts.h"
#include "common/forms/file_drop_area.h"
#include "common/overlay/overlay.h"

#include <QJsonArray>
#include <QVBoxLayout>

namespace {
constexpr int kContentWidth = 320;
constexpr int kContentHeight = 200;
} // namespace

ImageDropDialog::ImageDropDialog(QWidget *parent) : DialogLayer(parent)
{
    setObjectName(QStringLiteral("imageDropDialog"));
    QVBoxLayout *column = DialogParts::titledColumn(this, QStringLiteral("导入图片"), QStringLiteral("imageDropContent"),
                                                    kContentWidth, kContentHeight);
    m_area = new FileDropArea({
        .icon = QStringLiteral("image"),
        .text = QStringLiteral("请将图片拖到此处"),
        .onDrop = [this](const QList<QUrl> &urls) { take(urls); },
    });
    m_area->setObjectName(QStringLiteral("imageDropArea"));
    // The stretch lets the drop area fill the content height left under the title.
    column->addWidget(m_area, 1);
}

void ImageDropDialog::take(const QList<QUrl> &urls)
{
    showStatusToast(QStringLiteral("正在获取图片"));
    QJsonArray paths;
    for (const QUrl &url : urls)
        paths.append(url.isLocalFile() ? url.toLocalFile() : url.toString());
    finish(paths);
    dismissStatusToast();
}

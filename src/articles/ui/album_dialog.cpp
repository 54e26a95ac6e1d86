/*
 * Sets up the shared name form for albums by supplying its texts, widget names, reply key and two
 * requests; the form's behaviour comes from NameFormDialog.
 */
#include "articles/ui/album_dialog.h"

#include "articles/image_requests.h"

// The callbacks capture nothing, so they do not depend on this object's lifetime.
AlbumDialog::AlbumDialog(const QJsonObject &album, QWidget *parent)
    : NameFormDialog(
          {
              .objectName = QStringLiteral("albumDialog"),
              .createTitle = QStringLiteral("创建相册"),
              .editTitle = QStringLiteral("修改相册"),
              .label = QStringLiteral("相册名称"),
              .hint = QStringLiteral("相册名称"),
              .inputName = QStringLiteral("albumNameInput"),
              .emptyMessage = QStringLiteral("请输入相册名称"),
              .savingText = QStringLiteral("正在保存相册"),
              .deleteSubject = QStringLiteral("相册及该相册下的所有图片"),
              .replyKey = QStringLiteral("album"),
              .save = [](qint64 id, QString name) { return saveImageAlbum(id, std::move(name)); },
              .remove = [](qint64 id) { return deleteImageAlbum(id); },
          },
          album, parent)
{
}

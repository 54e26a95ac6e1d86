#pragma once

#include "common/dialogs/name_form_dialog.h"

// Creates ("创建相册") or renames ("修改相册") an image album. It works on its own copy of the
// album, so a rename that is refused or abandoned leaves the album's name as it was. Closes with
// the saved album (the reply's album), with {"is_del": true} after deleting the album and its
// images, or with nothing.
class AlbumDialog final : public NameFormDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AlbumDialog)

public:
    // album: the ImageAlbum to rename; empty (or id 0) for a new album.
    explicit AlbumDialog(const QJsonObject &album = {}, QWidget *parent = nullptr);
};

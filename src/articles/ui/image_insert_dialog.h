#pragma once

#include "articles/image_insert_choice.h"
#include "base/backend_reply.h"
#include "common/dialogs/dialog_layer.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonArray>

class DropdownSelect;
class LabelledCheckbox;
class NumberStepper;
class QStackedWidget;
class TextLabel;
class TileGrid;

// Where the images that go into article bodies come from and how they are placed ("图库配图",
// 520 by 470): the local albums (ticked on their tiles) or one image AI account, the position,
// and one image per h2 section and/or every so many characters. It starts from the options
// last inserted (article_insert_img) and, once the image accounts have loaded, from the source
// last inserted (image_select_gpt, kept as its id and name only); both load at once under one
// busy overlay. What it returns is what it shows: a remembered album that is not listed (every
// one, when the albums fail to load) is not chosen, and no account is while the local albums
// are the source. An account not set up opens the account dialog when picked. "插入" stores both
// and closes with the ImageInsertOptions; it is refused while neither way of placing is ticked.
class ImageInsertDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImageInsertDialog)

public:
    static const QString optionsKey; // article_insert_img
    static const QString sourceKey;  // image_select_gpt

    explicit ImageInsertDialog(QWidget *parent = nullptr);

    const ImageInsertChoice &choice() const { return m_choice; }
    DropdownSelect *sourceSelect() const { return m_sourceSelect; }
    TileGrid *albumGrid() const { return m_grid; }
    NumberStepper *everyStepper() const { return m_every; }

private:
    QCoro::Task<> load();
    QCoro::Task<BackendReply> loadAccounts();
    QCoro::Task<BackendReply> loadAlbums();
    QCoro::Task<> changeSource(QString value);
    void insert();
    QWidget *makeTile(const QJsonObject &album);
    void redrawAlbums();
    void redraw();

    ImageInsertChoice m_choice;
    QJsonArray m_albums;
    QHash<qint64, LabelledCheckbox *> m_albumBoxes;
    DropdownSelect *m_sourceSelect = nullptr;
    QStackedWidget *m_albumArea = nullptr;
    TileGrid *m_grid = nullptr;
    QList<std::pair<QString, LabelledCheckbox *>> m_alignBoxes;
    LabelledCheckbox *m_sectionsBox = nullptr;
    LabelledCheckbox *m_distanceBox = nullptr;
    TextLabel *m_distanceLabel = nullptr;
    NumberStepper *m_every = nullptr;
};

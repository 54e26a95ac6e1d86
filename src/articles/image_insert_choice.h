#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// What the image insertion dialog edits: the ImageInsertOptions {album_ids, every, replace,
// align} that go into article bodies, the image source (the local albums, id 0, or one image
// AI account, kept as {id, name}) and the choices of source. album_ids holds either chosen album
// ids (positive) or exactly one negated account id, never both kinds; while the local albums
// are the source it holds no account id, and once the albums have loaded only listed ones.
class ImageInsertChoice final
{
public:
    static constexpr qint64 defaultEvery = 100;

    // {"id": 0, "name": "使用本地图库"}.
    static QJsonObject localSource();
    // The stored options (article_insert_img); the defaults for a text that is no map, and each
    // key of the wrong kind as its default.
    static QJsonObject parseOptions(const QString &stored);
    // The stored source (image_select_gpt) as {id, name}; the local source for anything else.
    static QJsonObject parseSource(const QString &stored);
    // An account's title: its name, then " - " and its alias when it has one.
    static QString accountTitle(const QJsonObject &account);

    explicit ImageInsertChoice(const QJsonObject &options = parseOptions({}));

    const QJsonObject &options() const { return m_options; }
    const QJsonObject &source() const { return m_source; }
    qint64 sourceId() const;
    const QJsonArray &sources() const { return m_sources; }
    QList<qint64> albumIds() const;
    bool isAlbumChosen(qint64 albumId) const { return albumIds().contains(albumId); }
    qint64 every() const;
    QString align() const;
    bool distance() const { return m_distance; }
    bool sections() const { return m_sections; }

    // The image accounts of a good reply, with the remembered source: each becomes a choice
    // with its title. The remembered account stays the source only while it is listed with
    // status 1; otherwise the local albums are the source and no album is chosen. A remembered
    // local source keeps its chosen albums.
    void applyAccounts(const QJsonArray &accounts, const QJsonObject &remembered);
    // The albums have loaded (none listed after a failed request): only the chosen albums among
    // them stay chosen, so an album deleted meanwhile is never chosen unseen. An account's id
    // stays.
    void keepListedAlbums(const QList<qint64> &listed);
    // The choice of that id, or none.
    std::optional<QJsonObject> sourceChoice(qint64 id) const;
    // Whether the choice is an account that needs its dialog before it can be used.
    static bool needsSetup(const QJsonObject &choice);
    // The account dialog returned the account: it takes the choice's place, with its title.
    void replaceChoice(const QJsonObject &account);
    // The account was deleted in its dialog: it leaves the choices, and the local albums are the
    // source with no album chosen.
    void removeChoice(qint64 id);
    // Makes the choice the source; album_ids becomes [-id] for an account, empty otherwise.
    void chooseSource(const QJsonObject &choice);

    // A tap on an album's tile: chosen ones are dropped, others added with the local source.
    void toggleAlbum(qint64 albumId);
    // Its box: ticking adds it (with the local source), unticking drops it.
    void setAlbumChosen(qint64 albumId, bool chosen);

    // A position box: "left", "center", "right" set or cleared; "" (默认) always clears.
    void setAlign(const QString &align, bool ticked);
    void setSections(bool on);
    // The distance box; when every is 0 it becomes 100.
    void setDistance(bool on);
    void setEvery(qint64 every);

    // The options to return and store: every 0 without the distance box.
    QJsonObject result() const;
    // The source as stored: id and name only.
    QJsonObject storedSource() const;

private:
    void setAlbumIds(const QList<qint64> &ids);
    void dropAccountIds();

    QJsonObject m_options;
    QJsonObject m_source;
    QJsonArray m_sources;
    bool m_distance = true;
    bool m_sections = true;
};

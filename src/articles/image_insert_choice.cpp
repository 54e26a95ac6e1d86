/*
 * Holds the edited options as one JSON object and reads them through typed accessors, beside the
 * current source and the list of sources to choose from. Stored text passes through parseOptions
 * and parseSource, which replace unusable values, so that the editing methods start from known
 * keys. Choosing an account writes its negated id into album_ids, while ticking an album brings
 * back the local source and strips such ids; both paths end in setAlbumIds. The distance box is
 * kept apart from the number it governs, and result() joins the two.
 */
#include "articles/image_insert_choice.h"

#include "base/json_read.h"

#include <QJsonDocument>

namespace {
const QString kAlbumIds = QStringLiteral("album_ids");
const QString kEvery = QStringLiteral("every");
const QString kReplace = QStringLiteral("replace");
const QString kAlign = QStringLiteral("align");

QJsonObject defaultOptions()
{
    return QJsonObject{{kAlbumIds, QJsonArray()},
                       {kEvery, ImageInsertChoice::defaultEvery},
                       {kReplace, true},
                       {kAlign, QString()}};
}

QJsonObject storedMap(const QString &stored)
{
    // Empty or malformed text gives a document that is no object, so the callers get an empty map
    // and find each key missing.
    const QJsonDocument document = QJsonDocument::fromJson(stored.toUtf8());
    return document.isObject() ? document.object() : QJsonObject();
}
} // namespace

QJsonObject ImageInsertChoice::localSource()
{
    return QJsonObject{{QStringLiteral("id"), 0}, {QStringLiteral("name"), QStringLiteral("使用本地图库")}};
}

QJsonObject ImageInsertChoice::parseOptions(const QString &stored)
{
    const QJsonObject map = storedMap(stored);
    QJsonObject options = defaultOptions();
    if (map.value(kAlbumIds).isArray()) {
        QJsonArray ids;
        for (const QJsonValue &value : map.value(kAlbumIds).toArray()) {
            // Zero is dropped because it names neither an album nor an account. Negative ids pass,
            // as they stand for accounts: [3, 0, -5] becomes [3, -5], and the constructor later
            // removes the -5.
            if (const std::optional<qint64> id = JsonRead::integer(value); id && *id != 0)
                ids.append(*id);
        }
        options.insert(kAlbumIds, ids);
    }
    // Zero is a valid stored value meaning no distance, so it is kept and the constructor opens
    // with the distance box off. A negative number leaves the default of 100.
    if (const std::optional<qint64> every = JsonRead::integer(map.value(kEvery)); every && *every >= 0)
        options.insert(kEvery, *every);
    if (map.value(kReplace).isBool())
        options.insert(kReplace, map.value(kReplace).toBool());
    // A value that is no string reads as empty text here, matches none of the three words and
    // leaves the default.
    const QString align = map.value(kAlign).toString();
    if (align == QLatin1String("left") || align == QLatin1String("center") || align == QLatin1String("right"))
        options.insert(kAlign, align);
    return options;
}

QJsonObject ImageInsertChoice::parseSource(const QString &stored)
{
    const QJsonObject map = storedMap(stored);
    const std::optional<qint64> id = JsonRead::integer(map.value(QStringLiteral("id")));
    if (!id || *id <= 0)
        return localSource();
    return QJsonObject{{QStringLiteral("id"), *id},
                       {QStringLiteral("name"), JsonRead::text(map.value(QStringLiteral("name")))}};
}

QString ImageInsertChoice::accountTitle(const QJsonObject &account)
{
    const QString name = JsonRead::text(account.value(QStringLiteral("name")));
    const QString alias = JsonRead::text(account.value(QStringLiteral("alias")));
    return alias.isEmpty() ? name : name + QStringLiteral(" - ") + alias;
}

// m_options has to stay declared before m_distance, because every() reads it during
// initialization. Options with every 0 start with m_distance false, those with 100 start with it
// true.
ImageInsertChoice::ImageInsertChoice(const QJsonObject &options)
    : m_options(options), m_source(localSource()), m_sources{localSource()},
      m_distance(every() > 0), m_sections(JsonRead::boolean(options.value(kReplace), true))
{
    // The local albums are the source until the accounts say otherwise.
    dropAccountIds();
}

qint64 ImageInsertChoice::sourceId() const
{
    return JsonRead::integer(m_source.value(QStringLiteral("id")), 0);
}

// Builds a new list on each call, so a caller that changes it must hand it back through
// setAlbumIds. An entry that cannot be read as an integer comes out as 0.
QList<qint64> ImageInsertChoice::albumIds() const
{
    QList<qint64> ids;
    for (const QJsonValue &value : m_options.value(kAlbumIds).toArray())
        ids.append(JsonRead::integer(value, 0));
    return ids;
}

qint64 ImageInsertChoice::every() const
{
    return JsonRead::integer(m_options.value(kEvery), 0);
}

QString ImageInsertChoice::align() const
{
    return JsonRead::text(m_options.value(kAlign));
}

void ImageInsertChoice::applyAccounts(const QJsonArray &accounts, const QJsonObject &remembered)
{
    const qint64 rememberedId = JsonRead::integer(remembered.value(QStringLiteral("id")), 0);
    bool usable = false;
    m_sources = QJsonArray{localSource()};
    for (const QJsonValue &value : accounts) {
        QJsonObject account = value.toObject();
        const qint64 id = JsonRead::integer(account.value(QStringLiteral("id")), 0);
        // Only positive ids can be accounts: 0 belongs to the local source, and a negative id
        // would turn positive when negated and look like an album.
        if (id <= 0)
            continue;
        account.insert(QStringLiteral("id"), id);
        account.insert(QStringLiteral("title"), accountTitle(account));
        m_sources.append(account);
        // If an id is listed twice, the later entry decides whether the remembered account is
        // usable.
        if (id == rememberedId)
            usable = !needsSetup(account);
    }
    if (rememberedId > 0 && usable) {
        // The source keeps the remembered name, not the one in the new reply.
        m_source = remembered;
        setAlbumIds({-rememberedId});
        return;
    }
    m_source = localSource();
    // With album_ids [3, 7], a remembered local source leaves [3, 7], while a remembered account 5
    // whose status is not 1 leaves an empty list.
    if (rememberedId > 0)
        setAlbumIds({});
    else
        dropAccountIds();
}

void ImageInsertChoice::keepListedAlbums(const QList<qint64> &listed)
{
    QList<qint64> ids = albumIds();
    // The test for a positive id spares a negated account id, which is never among the listed
    // albums. With [7, 9] listed, [3, 7] becomes [7] and [-5] stays.
    ids.removeIf([&listed](qint64 id) { return id > 0 && !listed.contains(id); });
    setAlbumIds(ids);
}

std::optional<QJsonObject> ImageInsertChoice::sourceChoice(qint64 id) const
{
    for (const QJsonValue &value : m_sources) {
        if (JsonRead::integer(value.toObject().value(QStringLiteral("id")), 0) == id)
            return value.toObject();
    }
    return std::nullopt;
}

// A missing status reads as 0, so such an account needs setup; the local source with id 0 never
// does.
bool ImageInsertChoice::needsSetup(const QJsonObject &choice)
{
    return JsonRead::integer(choice.value(QStringLiteral("id")), 0) > 0 &&
           JsonRead::integer(choice.value(QStringLiteral("status")), 0) != 1;
}

// Only the list of choices changes here. The current source and album_ids stay as they are until
// chooseSource is called, and an id that is not listed changes nothing.
void ImageInsertChoice::replaceChoice(const QJsonObject &account)
{
    const qint64 id = JsonRead::integer(account.value(QStringLiteral("id")), 0);
    QJsonObject choice = account;
    choice.insert(QStringLiteral("id"), id);
    choice.insert(QStringLiteral("title"), accountTitle(account));
    for (qsizetype i = 0; i < m_sources.size(); ++i) {
        if (JsonRead::integer(m_sources.at(i).toObject().value(QStringLiteral("id")), 0) == id)
            m_sources.replace(i, choice);
    }
}

void ImageInsertChoice::removeChoice(qint64 id)
{
    // Runs from the end so that removing an entry does not shift the ones still to be visited.
    for (qsizetype i = m_sources.size() - 1; i >= 0; --i) {
        if (JsonRead::integer(m_sources.at(i).toObject().value(QStringLiteral("id")), 0) == id)
            m_sources.removeAt(i);
    }
    m_source = localSource();
    setAlbumIds({});
}

void ImageInsertChoice::chooseSource(const QJsonObject &choice)
{
    const qint64 id = JsonRead::integer(choice.value(QStringLiteral("id")), 0);
    // Only id and name are taken over, so status, title and other account fields stay out of the
    // source.
    m_source = QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), JsonRead::text(choice.value(QStringLiteral("name")))}};
    if (id <= 0)
        m_source = localSource();
    setAlbumIds(id > 0 ? QList<qint64>{-id} : QList<qint64>{});
}

void ImageInsertChoice::toggleAlbum(qint64 albumId)
{
    setAlbumChosen(albumId, !isAlbumChosen(albumId));
}

void ImageInsertChoice::setAlbumChosen(qint64 albumId, bool chosen)
{
    QList<qint64> ids = albumIds();
    // Ticking album 3 while account 5 is the source first gives [-5, 3]; the closing
    // dropAccountIds leaves [3], which matches the local source set here.
    if (chosen) {
        if (!ids.contains(albumId))
            ids.append(albumId);
        m_source = localSource();
    } else {
        ids.removeAll(albumId);
    }
    setAlbumIds(ids);
    dropAccountIds();
}

void ImageInsertChoice::setAlign(const QString &align, bool ticked)
{
    // One alignment is held at a time, so clearing a box empties it whichever word was set before.
    m_options.insert(kAlign, ticked && !align.isEmpty() ? align : QString());
}

void ImageInsertChoice::setSections(bool on)
{
    m_sections = on;
    m_options.insert(kReplace, on);
}

void ImageInsertChoice::setDistance(bool on)
{
    // The number survives switching the box off: with every at 250, result() reports 0 while the
    // box is off, and 250 returns when it is ticked again.
    m_distance = on;
    if (every() == 0)
        m_options.insert(kEvery, defaultEvery);
}

void ImageInsertChoice::setEvery(qint64 every)
{
    m_options.insert(kEvery, std::max<qint64>(0, every));
}

QJsonObject ImageInsertChoice::result() const
{
    QJsonObject options = m_options;
    if (!m_distance)
        options.insert(kEvery, 0);
    return options;
}

QJsonObject ImageInsertChoice::storedSource() const
{
    return QJsonObject{{QStringLiteral("id"), sourceId()}, {QStringLiteral("name"), m_source.value(QStringLiteral("name"))}};
}

void ImageInsertChoice::setAlbumIds(const QList<qint64> &ids)
{
    QJsonArray list;
    for (qint64 id : ids)
        list.append(id);
    m_options.insert(kAlbumIds, list);
}

void ImageInsertChoice::dropAccountIds()
{
    QList<qint64> ids = albumIds();
    // Also removes the zeros that albumIds() returns for unreadable entries.
    ids.removeIf([](qint64 id) { return id <= 0; });
    setAlbumIds(ids);
}

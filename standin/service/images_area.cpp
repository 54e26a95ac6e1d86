// The image library: albums ("image_albums") and their images ("images"). Uploaded pictures are
// stored in the data folder under names of the service's own (a number and the suffix of the
// picture's detected format, never the name the client sent) and served on the service's port
// under /upload/images/. image.search answers pages of 20, the newest first; an album's cover is
// its newest image.
#include "images_area.h"

#include "area_records.h"
#include "bulk_seed.h"
#include "core/reply_json.h"
#include "picture_format.h"
#include "standin_service.h"

#include <QDir>
#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QString kAlbums = QStringLiteral("image_albums");
const QString kImages = QStringLiteral("images");
// This prefix is stored in the "path" of each image and cut off again by servePicture. Changing it
// would leave the paths already stored without an answer.
const QString kPicturePath = QStringLiteral("/upload/images/");
const QString kPictureFolder = QStringLiteral("images");
constexpr qint64 kPageSize = 20;
// 20971520 bytes. The upload test uses "greater than", so a picture of exactly this size is
// accepted.
constexpr qint64 kMaxPictureBytes = 20 * 1024 * 1024;

// A new library starts with two albums whose covers are empty, as they hold no images yet.
AreaRecords albumRecords(StandinService &service)
{
    return AreaRecords(service, kAlbums, [] {
        return QJsonArray{
            QJsonObject{{QStringLiteral("name"), QStringLiteral("风景")}, {QStringLiteral("thumbnail"), QString()}},
            QJsonObject{{QStringLiteral("name"), QStringLiteral("产品图")}, {QStringLiteral("thumbnail"), QString()}},
        };
    });
}

AreaRecords imageRecords(StandinService &service)
{
    return AreaRecords(service, kImages);
}

// Keeps the first of equal keywords and the order they came in. The comparison minds case: " sea",
// "sea", "" and "Sea" become "sea" and "Sea".
QStringList cleanKeywords(const QStringList &keywords)
{
    QStringList clean;
    for (const QString &keyword : keywords) {
        const QString trimmed = keyword.trimmed();
        if (!trimmed.isEmpty() && !clean.contains(trimmed))
            clean.append(trimmed);
    }
    return clean;
}

// Sends the keywords in two shapes, as plain strings in "keywords" and as objects with a "name" in
// "keyword_list". The stored "file" is left out, so the client sees the public path alone.
QJsonObject imageForReply(const QJsonObject &record)
{
    QJsonArray keywords;
    QJsonArray names;
    for (const QJsonValue &keyword : record.value(QStringLiteral("keywords")).toArray()) {
        keywords.append(keyword);
        names.append(QJsonObject{{QStringLiteral("name"), keyword}});
    }
    return QJsonObject{{QStringLiteral("id"), record.value(QStringLiteral("id"))},
                       {QStringLiteral("album_id"), record.value(QStringLiteral("album_id"))},
                       {QStringLiteral("path"), record.value(QStringLiteral("path"))},
                       {QStringLiteral("keywords"), keywords},
                       {QStringLiteral("keyword_list"), names}};
}

// Joins the name as it is, so callers must pass a bare file name. Upload and seeding build it from
// a number, servePicture matches it against a pattern, and removePicture refuses a slash.
QString pictureFile(StandinService &service, const QString &name)
{
    return service.dataFolder() + u'/' + kPictureFolder + u'/' + name;
}

void removePicture(StandinService &service, const QJsonObject &image)
{
    // Images that share a file have no "file" entry. The name is then empty and the picture stays
    // on disk for the others.
    const QString name = image.value(QStringLiteral("file")).toString();
    if (!name.isEmpty() && !name.contains(u'/'))
        QFile::remove(pictureFile(service, name));
}

// The album's cover: its newest image, or none.
void renewCover(StandinService &service, qint64 albumId)
{
    AreaRecords albums = albumRecords(service);
    std::optional<QJsonObject> album = albums.find(albumId);
    // An album that is gone has no cover to renew, so callers need not check for it first.
    if (!album)
        return;
    // Stays empty when the album has no images, and storing it then clears the old cover.
    QString cover;
    qint64 newest = 0;
    for (const QJsonValue &value : imageRecords(service).all()) {
        const QJsonObject image = value.toObject();
        const qint64 id = RecordRead::id(image.value(QStringLiteral("id")));
        // The highest id wins, whatever the order of the list: of images 4, 9 and 7 the path of 9
        // is taken. Callers add or remove the record first, as this reads the stored images.
        if (RecordRead::id(image.value(QStringLiteral("album_id"))) == albumId && id > newest) {
            newest = id;
            cover = image.value(QStringLiteral("path")).toString();
        }
    }
    album->insert(QStringLiteral("thumbnail"), cover);
    albums.replace(*album);
}

QByteArray searchAlbums(StandinService &service, const FormData &)
{
    QJsonArray list;
    const QJsonArray all = albumRecords(service).all();
    // The newest album first, as the client shows a new one.
    for (qsizetype i = all.size() - 1; i >= 0; --i)
        list.append(all.at(i));
    return okReply({{QStringLiteral("album_list"), list}});
}

QByteArray saveAlbum(StandinService &service, const FormData &form)
{
    const QString name = form.text(QStringLiteral("name")).trimmed();
    // The image methods refuse with code 1, where the server methods use negative codes.
    if (name.isEmpty())
        return replyJson(1, QStringLiteral("请输入相册名称"));
    AreaRecords albums = albumRecords(service);
    const qint64 id = form.integer(QStringLiteral("album_id"));
    // An id of 0 or below asks for a new album; a positive one must name an existing album, which
    // is renamed below.
    if (id <= 0)
        return okReply({{QStringLiteral("album"),
                         albums.add(QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("thumbnail"), QString()}})}});
    std::optional<QJsonObject> album = albums.find(id);
    if (!album)
        return replyJson(1, QStringLiteral("相册不存在"));
    // The name alone is changed on the stored copy, so the cover stays as it was.
    album->insert(QStringLiteral("name"), name);
    albums.replace(*album);
    return okReply({{QStringLiteral("album"), *album}});
}

QByteArray deleteAlbum(StandinService &service, const FormData &form)
{
    const qint64 id = form.integer(QStringLiteral("album_id"));
    if (!albumRecords(service).remove(id))
        return replyJson(1, QStringLiteral("相册不存在"));
    // The album's images go with it.
    AreaRecords images = imageRecords(service);
    QJsonArray &records = images.records();
    // Goes backwards because removeAt moves the later entries down by one. Going forwards,
    // removing index 2 would put the old index 3 in its place and the loop would step over it.
    for (qsizetype i = records.size() - 1; i >= 0; --i) {
        const QJsonObject image = records.at(i).toObject();
        if (RecordRead::id(image.value(QStringLiteral("album_id"))) == id) {
            // The file goes first, while the copy of the record still gives its name.
            removePicture(service, image);
            records.removeAt(i);
        }
    }
    // records is the live list, edited in place, so one save after the loop covers all the
    // removals. No cover needs renewing, since the album itself is gone.
    images.save();
    return okReply();
}

// Every search word is part of one of the image's keywords.
bool matches(const QJsonObject &image, const QStringList &words)
{
    const QJsonArray keywords = image.value(QStringLiteral("keywords")).toArray();
    for (const QString &word : words) {
        // An empty word sets no condition, so a blank search field does not hide any image.
        if (word.isEmpty())
            continue;
        // Part of a keyword is enough, in either case of letters. For the keywords "Seaside" and
        // "dark red", the words "sea" and "red" match together, while "sea" and "blue" do not.
        const bool found = std::any_of(keywords.begin(), keywords.end(), [&word](const QJsonValue &keyword) {
            return keyword.toString().contains(word, Qt::CaseInsensitive);
        });
        if (!found)
            return false;
    }
    return true;
}

QByteArray searchImages(StandinService &service, const FormData &form)
{
    QList<qint64> albumIds;
    for (const QString &text : form.texts(QStringLiteral("album_id"))) {
        // Text that is not a number converts to 0 and is dropped. If no usable id is left, the
        // list stays empty and images from all albums are searched.
        if (const qint64 id = text.toLongLong(); id > 0)
            albumIds.append(id);
    }
    const QStringList words = form.texts(QStringLiteral("keywords"));
    // A page of 0 or below is treated as page 1, which keeps the start index from going negative.
    const qint64 page = std::max<qint64>(1, form.integer(QStringLiteral("page"), 1));
    // Gathers all matches before cutting out the page, because the reply also gives their total.
    QList<QJsonObject> found;
    const QJsonArray all = imageRecords(service).all();
    for (qsizetype i = all.size() - 1; i >= 0; --i) {
        const QJsonObject image = all.at(i).toObject();
        if (!albumIds.isEmpty() && !albumIds.contains(RecordRead::id(image.value(QStringLiteral("album_id")))))
            continue;
        if (matches(image, words))
            found.append(image);
    }
    QJsonArray list;
    const qint64 from = (page - 1) * kPageSize;
    // With 45 matches, page 2 covers indexes 20 to 39 and page 3 covers 40 to 44. Page 4 starts at
    // 60, past the end, and gives an empty list with the same total.
    for (qint64 i = from; i < std::min<qint64>(found.size(), from + kPageSize); ++i)
        list.append(imageForReply(found.at(i)));
    return okReply({{QStringLiteral("image_list"), list}, {QStringLiteral("total"), qint64(found.size())}});
}

QByteArray setKeywords(StandinService &service, const FormData &form)
{
    AreaRecords images = imageRecords(service);
    std::optional<QJsonObject> image = images.find(form.integer(QStringLiteral("image_id")));
    if (!image)
        return replyJson(1, QStringLiteral("图片不存在"));
    // The new list replaces the old one whole, so sending no keywords clears them.
    image->insert(QStringLiteral("keywords"),
                  QJsonArray::fromStringList(cleanKeywords(form.texts(QStringLiteral("keywords")))));
    images.replace(*image);
    return okReply({{QStringLiteral("image"), imageForReply(*image)}});
}

QByteArray deleteImage(StandinService &service, const FormData &form)
{
    AreaRecords images = imageRecords(service);
    const qint64 id = form.integer(QStringLiteral("image_id"));
    // The copy is taken before the removal, because the file name and the album id are needed
    // afterwards.
    const std::optional<QJsonObject> image = images.find(id);
    if (!image || !images.remove(id))
        return replyJson(1, QStringLiteral("图片不存在"));
    removePicture(service, *image);
    // Must come after the removal, or the deleted image could be chosen as the cover again.
    renewCover(service, RecordRead::id(image->value(QStringLiteral("album_id"))));
    return okReply();
}

QByteArray uploadImage(StandinService &service, const FormData &form)
{
    const qint64 albumId = form.integer(QStringLiteral("album_id"));
    if (!albumRecords(service).find(albumId))
        return replyJson(1, QStringLiteral("相册不存在"));
    const FormPart *file = nullptr;
    for (const FormPart &part : form.parts()) {
        // The loop does not stop at a match, so of several file parts named "file" the last one is
        // used.
        if (part.isFile && part.name == QLatin1String("file"))
            file = &part;
    }
    if (!file || file->value.isEmpty())
        return replyJson(1, QStringLiteral("请上传图片"));
    if (file->value.size() > kMaxPictureBytes)
        return replyJson(1, QStringLiteral("图片太大"));
    // The suffix is found from the bytes themselves, so a text file named like a picture is
    // refused here.
    const QString suffix = PictureFormat::suffixOf(file->value);
    if (suffix.isEmpty())
        return replyJson(1, QStringLiteral("不是图片文件：") + file->fileName);

    QJsonObject &area = service.area(kImages);
    const qint64 number = area.value(QStringLiteral("next_file")).toInteger(1);
    // The number is taken and saved before the file is written. A failed write thus skips a
    // number, and a name given out once is not used for a second picture. The first upload gets
    // number 1, whatever its image id.
    area.insert(QStringLiteral("next_file"), number + 1);
    service.saveArea(kImages);
    const QString name = QString::number(number) + u'.' + suffix;
    StandinService::makeOwnFolder(service.dataFolder() + u'/' + kPictureFolder);
    QFile out(pictureFile(service, name));
    // A write that stores fewer bytes than were sent counts as a failure too, and no image record
    // is made for it.
    if (!out.open(QIODevice::WriteOnly) || out.write(file->value) != file->value.size())
        return replyJson(1, QStringLiteral("图片保存失败"));
    // Closing writes out what is still buffered before a record points to the file.
    out.close();

    // "path" is what clients fetch, while "file" marks the image as owner of its picture, so
    // deleting the image deletes the file.
    const QJsonObject image = imageRecords(service).add(QJsonObject{{QStringLiteral("album_id"), albumId},
                                                                    {QStringLiteral("path"), QString(kPicturePath + name)},
                                                                    {QStringLiteral("file"), name},
                                                                    {QStringLiteral("keywords"), QJsonArray()}});
    renewCover(service, albumId);
    return okReply({{QStringLiteral("image"), imageForReply(image)}});
}

// Returning false means the request was not answered here. That holds for a foreign path, a name
// of another form, an unknown type and a file that cannot be opened.
bool servePicture(StandinService &service, const HttpExchangePtr &exchange)
{
    const QString path = QString::fromUtf8(exchange->path);
    if (!path.startsWith(kPicturePath))
        return false;
    const QString name = path.mid(kPicturePath.size());
    // Digits, one dot and a short lower-case suffix: "12.png" passes, while "12.PNG" or a name
    // with a slash does not. A name that passes cannot lead out of the picture folder. Being
    // static, the pattern is built once.
    static const QRegularExpression ownName(QStringLiteral("^[0-9]+\\.[a-z0-9]{1,5}$"));
    if (!ownName.match(name).hasMatch())
        return false;
    const QByteArray type = PictureFormat::mediaType(name.section(u'.', -1));
    if (type.isEmpty())
        return false;
    QFile file(pictureFile(service, name));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    exchange->respond(200, type, file.readAll());
    return true;
}

} // namespace

// Paths come in the order of albumIds, and within an album in stored order. An album id given
// twice yields its pictures twice, and an id without images adds nothing.
QStringList albumPictures(StandinService &service, const QList<qint64> &albumIds, const QStringList &keywords)
{
    QStringList all;
    QStringList matching;
    const QJsonArray images = imageRecords(service).all();
    for (const qint64 albumId : albumIds) {
        for (const QJsonValue &value : images) {
            const QJsonObject image = value.toObject();
            if (RecordRead::id(image.value(QStringLiteral("album_id"))) != albumId)
                continue;
            const QString path = image.value(QStringLiteral("path")).toString();
            all.append(path);
            const QJsonArray tags = image.value(QStringLiteral("keywords")).toArray();
            // One keyword in common is enough here, but it must be equal in full, case included,
            // unlike the partial match in image.search.
            if (std::any_of(keywords.cbegin(), keywords.cend(),
                            [&tags](const QString &keyword) { return tags.contains(keyword); }))
                matching.append(path);
        }
    }
    // Keywords are a preference, not a condition: if none of them matches, or none are given, all
    // pictures of the albums are returned.
    return matching.isEmpty() ? all : matching;
}

void seedManyImages(StandinService &service, int count)
{
    if (AreaRecords::inUse(service, kImages))
        return; // a data folder in use keeps its images
    AreaRecords albums = albumRecords(service);
    // Takes the first stored album and relies on there being one.
    const qint64 albumId = RecordRead::id(albums.all().at(0).toObject().value(QStringLiteral("id")));
    // The shared pictures, each a file of its own under the service's own names.
    QJsonObject &area = service.area(kImages);
    const qint64 first = area.value(QStringLiteral("next_file")).toInteger(1);
    // Reserves the whole block of file numbers at once, so a later upload continues after the
    // shared pictures.
    area.insert(QStringLiteral("next_file"), first + BulkSeed::sharedPictures);
    StandinService::makeOwnFolder(service.dataFolder() + u'/' + kPictureFolder);
    QStringList paths;
    for (int n = 0; n < BulkSeed::sharedPictures; ++n) {
        QImage picture(320, 200, QImage::Format_RGB32);
        // Spreads the hues evenly over the colour circle. As n stays below the divisor, the hue
        // stays below 360, the limit for fromHsv.
        picture.fill(QColor::fromHsv(n * 360 / BulkSeed::sharedPictures, 120, 220));
        const QString name = QString::number(first + n) + QStringLiteral(".png");
        picture.save(pictureFile(service, name), "PNG");
        paths.append(kPicturePath + name);
    }
    // Images that share a file do not own it ("file" unset): deleting one leaves it to the others.
    AreaRecords(service, kImages, [count, albumId, &paths] {
        QJsonArray list;
        for (int i = 0; i < count; ++i) {
            // The index wraps around the shared paths, so many images use few files. The keyword
            // carries a number from 1 up, which makes a single image easy to find by search.
            list.append(QJsonObject{{QStringLiteral("album_id"), albumId},
                                    {QStringLiteral("path"), paths.at(i % paths.size())},
                                    {QStringLiteral("keywords"), QJsonArray{QStringLiteral("批量图片%1").arg(i + 1)}}});
        }
        return list;
    });
    // Needs the seeded images in place, as the cover is picked from the stored records.
    renewCover(service, albumId);
    service.saveArea(kAlbums);
    // The file counter was written straight into the area above, so the area has to be saved for
    // it to last.
    service.saveArea(kImages);
}

void registerImagesArea(StandinService &service)
{
    service.registerMethod(QStringLiteral("image.album.search"), searchAlbums);
    service.registerMethod(QStringLiteral("image.album.save"), saveAlbum);
    service.registerMethod(QStringLiteral("image.album.delete"), deleteAlbum);
    service.registerMethod(QStringLiteral("image.search"), searchImages);
    service.registerMethod(QStringLiteral("image.keyword.set"), setKeywords);
    service.registerMethod(QStringLiteral("image.delete"), deleteImage);
    service.registerMethod(QStringLiteral("image.upload"), uploadImage);
    // A count of 0 skips the seeding altogether.
    if (const int many = BulkSeed::count("BRIVELLO_STANDIN_IMAGES"))
        seedManyImages(service, many);
    // Pictures are answered without a token, as a browser would fetch them.
    service.addFileHandler([&service](const HttpExchangePtr &exchange) { return servePicture(service, exchange); });
}

// Batch imports into the article library: file.upload keeps an uploaded file in the data folder
// under a name of the service's own; file.excel.head answers the header and the first data row
// of such a file (CSV or .xlsx); article.import.excel makes one article per row from the
// columns' marks; article.import.txt reads local txt files and the txt files of local folders;
// article.excel.demo writes the import template. Only files of the service's own upload folder
// are read back by their path. An upload sent as a cache (as the import dialog sends it) is kept
// apart and removed once an import has read it, or when it cannot be read; what is left of them
// goes when the service starts.
#include "article_categories_area.h"
#include "articles_area.h"
#include "core/reply_json.h"
#include "imported_text.h"
#include "standin_service.h"
#include "xlsx_sheet.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <variant>

namespace {

const QString kUploads = QStringLiteral("uploads");
const QString kCachedUploads = QStringLiteral("cache");
const QString kCounter = QStringLiteral("article_import");
const QString kUnreadableSheet = QStringLiteral("无法读取表格，请确认它是一个.xlsx或.csv文件");
constexpr qint64 kMaxUploadBytes = 64 * 1024 * 1024;
constexpr qint64 kMaxTxtBytes = 4 * 1024 * 1024;
constexpr int kMaxTxtFiles = 2000;
// The most entries a txt import looks at in the folders it is given, subfolders included.
constexpr int kMaxFolderEntries = 20000;
// The most names of unreadable files a reply lists.
constexpr int kNamedFiles = 10;

enum Mark { Title = 0, Description, Content, Thumbnail, Category, Keywords, Source, Website, PublishTime };

QString uploadFolder(StandinService &service)
{
    return QDir(service.dataFolder()).filePath(kUploads);
}

QString cachedUploadFolder(StandinService &service)
{
    return QDir(uploadFolder(service)).filePath(kCachedUploads);
}

bool inFolder(const QString &path, const QString &folder)
{
    return QDir::cleanPath(QFileInfo(path).absolutePath()) == QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

// The file an uploaded path names, when it is one of the service's own uploads.
std::optional<QString> ownUpload(StandinService &service, const QString &path)
{
    const QFileInfo info(QDir::fromNativeSeparators(path));
    static const QRegularExpression ownName(QStringLiteral("^[0-9]+\\.(csv|xlsx|bin)$"));
    if (!ownName.match(info.fileName()).hasMatch())
        return std::nullopt;
    if (!inFolder(info.filePath(), uploadFolder(service)) && !inFolder(info.filePath(), cachedUploadFolder(service)))
        return std::nullopt;
    if (!info.isFile())
        return std::nullopt;
    return info.absoluteFilePath();
}

// An upload read for the last time: removed when it was sent as a cache.
void doneWith(StandinService &service, const QString &path)
{
    if (inFolder(path, cachedUploadFolder(service)))
        QFile::remove(path);
}

// The rows of an uploaded sheet, blank rows left out; or why it cannot be read.
std::variant<XlsxSheet::Rows, QString> sheetRows(const QString &path)
{
    std::optional<XlsxSheet::Rows> rows;
    if (path.endsWith(QStringLiteral(".xlsx"))) {
        rows = XlsxSheet::read(path);
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return kUnreadableSheet;
        const std::optional<QString> text = ImportedText::decode(file.readAll());
        if (!text)
            return ImportedText::unreadableMessage(QFileInfo(path).fileName());
        rows = ImportedText::csvRows(*text);
    }
    if (!rows)
        return kUnreadableSheet;
    rows->removeIf([](const QStringList &row) {
        return std::all_of(row.begin(), row.end(), [](const QString &cell) { return cell.trimmed().isEmpty(); });
    });
    return *rows;
}

QString suffixOf(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == QLatin1String("csv") || suffix == QLatin1String("xlsx") ? suffix : QStringLiteral("bin");
}

QByteArray uploadFile(StandinService &service, const FormData &form)
{
    const FormPart *file = nullptr;
    for (const FormPart &part : form.parts()) {
        if (part.isFile && part.name == QLatin1String("file"))
            file = &part;
    }
    if (!file || file->value.isEmpty())
        return replyJson(1, QStringLiteral("请上传文件"));
    if (file->value.size() > kMaxUploadBytes)
        return replyJson(1, QStringLiteral("文件太大"));
    const QString suffix = suffixOf(file->fileName);
    // A CSV is read as text: one in neither encoding is named now, while its name is known.
    if (suffix == QLatin1String("csv") && !ImportedText::decode(file->value))
        return replyJson(1, ImportedText::unreadableMessage(file->fileName));
    const QString isCache = form.text(QStringLiteral("is_cache"));
    const QString folder = isCache == u"true" || isCache == u"1" ? cachedUploadFolder(service) : uploadFolder(service);
    QJsonObject &area = service.area(kCounter);
    const qint64 number = area.value(QStringLiteral("next_upload")).toInteger(1);
    area.insert(QStringLiteral("next_upload"), number + 1);
    service.saveArea(kCounter);
    StandinService::makeOwnFolder(folder);
    const QString path = QDir(folder).filePath(QString::number(number) + u'.' + suffix);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file->value) != file->value.size())
        return replyJson(1, QStringLiteral("文件保存失败"));
    return okReply({{QStringLiteral("file"), QDir::toNativeSeparators(path)}});
}

QByteArray excelHead(StandinService &service, const FormData &form)
{
    const std::optional<QString> path = ownUpload(service, form.text(QStringLiteral("file")));
    if (!path)
        return replyJson(1, QStringLiteral("文件不存在，请重新上传"));
    const std::variant<XlsxSheet::Rows, QString> read = sheetRows(*path);
    const XlsxSheet::Rows *rows = std::get_if<XlsxSheet::Rows>(&read);
    if (!rows || rows->isEmpty()) {
        // Nothing more can be done with it.
        doneWith(service, *path);
        return replyJson(1, rows ? kUnreadableSheet : std::get<QString>(read));
    }
    QStringList example = rows->size() > 1 ? rows->at(1) : QStringList();
    while (!example.isEmpty() && example.last().isEmpty())
        example.removeLast();
    return okReply({{QStringLiteral("excel"),
                     QJsonObject{{QStringLiteral("head"), QJsonArray::fromStringList(rows->first())},
                                 {QStringLiteral("example"), QJsonArray::fromStringList(example)}}}});
}

QJsonObject newArticle(const QString &title, const QString &content)
{
    return QJsonObject{{QStringLiteral("title"), title},
                       {QStringLiteral("content"), content},
                       {QStringLiteral("description"), QString()},
                       {QStringLiteral("keywords"), QJsonArray()},
                       {QStringLiteral("thumbnail"), QString()},
                       {QStringLiteral("status"), 1},
                       {QStringLiteral("msg"), QString()},
                       {QStringLiteral("keyword_id"), 0},
                       {QStringLiteral("album_id"), 0},
                       {QStringLiteral("cate_keys"), QJsonArray()},
                       {QStringLiteral("cate_list"), QJsonArray()}};
}

// The categories of these keys as articles keep them: their keys and the categories.
std::pair<QJsonArray, QJsonArray> categoriesOf(StandinService &service, const QStringList &keys)
{
    QJsonArray foundKeys;
    QJsonArray list;
    const QHash<qint64, QJsonObject> categories = articleCategoriesById(service);
    for (const QString &key : keys) {
        for (const QJsonObject &category : categories) {
            if (category.value(QStringLiteral("uni_key")).toString() == key && !foundKeys.contains(key)) {
                foundKeys.append(key);
                list.append(category);
            }
        }
    }
    return {foundKeys, list};
}

QByteArray importExcel(StandinService &service, const FormData &form)
{
    const std::optional<QString> path = ownUpload(service, form.text(QStringLiteral("file")));
    if (!path)
        return replyJson(1, QStringLiteral("文件不存在，请重新上传"));
    QHash<int, int> columnOf;
    const QStringList marks = form.texts(QStringLiteral("mark"));
    for (int column = 0; column < marks.size(); ++column) {
        const int mark = marks.at(column).toInt();
        if (mark >= Title && mark <= PublishTime && !columnOf.contains(mark))
            columnOf.insert(mark, column);
    }
    if (!columnOf.contains(Title))
        return replyJson(1, QStringLiteral("请标记文章标题"));
    if (!columnOf.contains(Content))
        return replyJson(1, QStringLiteral("请标记文章内容"));
    const std::variant<XlsxSheet::Rows, QString> read = sheetRows(*path);
    const XlsxSheet::Rows *rows = std::get_if<XlsxSheet::Rows>(&read);
    if (!rows) {
        doneWith(service, *path);
        return replyJson(1, std::get<QString>(read));
    }
    AreaRecords library = articleLibrary(service);
    int added = 0;
    for (qsizetype r = 1; r < rows->size(); ++r) {
        const QStringList &row = rows->at(r);
        const auto cell = [&row, &columnOf](int mark) { return columnOf.contains(mark) ? row.value(columnOf.value(mark)).trimmed() : QString(); };
        if (cell(Title).isEmpty() || cell(Content).isEmpty())
            continue;
        QJsonObject article = newArticle(cell(Title), cell(Content));
        article.insert(QStringLiteral("description"), cell(Description));
        article.insert(QStringLiteral("thumbnail"), cell(Thumbnail));
        QStringList keywords = cell(Keywords).replace(u'，', u',').split(u',', Qt::SkipEmptyParts);
        for (QString &keyword : keywords)
            keyword = keyword.trimmed();
        keywords.removeAll(QString());
        article.insert(QStringLiteral("keywords"), QJsonArray::fromStringList(keywords));
        if (!cell(Source).isEmpty())
            article.insert(QStringLiteral("source_url"), cell(Source));
        library.add(article);
        ++added;
    }
    // Kept while nothing was imported: the marks may be changed and the import tried again.
    if (added == 0)
        return replyJson(1, QStringLiteral("表格中没有可导入的文章"));
    doneWith(service, *path);
    return replyJson(0, QStringLiteral("成功导入%1篇文章").arg(added));
}

QString paragraphs(const QString &text)
{
    QStringList lines;
    for (const QString &line : text.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.append(QStringLiteral("<p>") + trimmed.toHtmlEscaped() + QStringLiteral("</p>"));
    }
    return lines.join(QString());
}

bool isTxt(const QFileInfo &info)
{
    return info.isFile() && info.suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0;
}

// The txt files an import names: each txt file given and the txt files of each folder given
// (its subfolders too), up to the most one import takes; or why the import is refused.
struct TxtFiles
{
    QStringList files;
    int skipped = 0;
    QString refusal;
};

TxtFiles txtFiles(const QStringList &given)
{
    TxtFiles out;
    qint64 count = 0;
    int visited = 0;
    const auto take = [&out, &count](const QString &path) {
        if (++count <= kMaxTxtFiles)
            out.files.append(path);
    };
    for (const QString &item : given) {
        const QFileInfo info(QDir::fromNativeSeparators(item));
        if (info.isDir()) {
            // Walked only so far: a folder of a whole disk is refused, not read to its end.
            QDirIterator it(info.absoluteFilePath(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                if (++visited > kMaxFolderEntries) {
                    out.refusal = QStringLiteral("文件夹中的文件太多（超过%1个），请分批导入：%2")
                                      .arg(kMaxFolderEntries)
                                      .arg(info.fileName());
                    return out;
                }
                if (isTxt(it.fileInfo()))
                    take(path);
            }
        } else if (isTxt(info)) {
            take(info.absoluteFilePath());
        } else {
            ++out.skipped;
        }
    }
    // All or nothing: a second press must not import the first ones again.
    if (count > kMaxTxtFiles)
        out.refusal = QStringLiteral("一次最多导入%1个txt文件，本次共%2个").arg(kMaxTxtFiles).arg(count);
    return out;
}

// The names of files, the first few of many.
QString fileNames(const QStringList &names)
{
    if (names.size() <= kNamedFiles)
        return names.join(QStringLiteral("、"));
    return names.first(kNamedFiles).join(QStringLiteral("、")) + QStringLiteral("等%1个文件").arg(names.size());
}

QByteArray importTxt(StandinService &service, const FormData &form)
{
    const TxtFiles found = txtFiles(form.texts(QStringLiteral("txt_list")));
    if (!found.refusal.isEmpty())
        return replyJson(1, found.refusal);
    int skipped = found.skipped;
    QStringList unreadable;
    const auto [keys, categories] = categoriesOf(service, form.texts(QStringLiteral("cate_keys")));
    AreaRecords library = articleLibrary(service);
    int added = 0;
    for (const QString &path : found.files) {
        QFile file(path);
        if (QFileInfo(path).size() > kMaxTxtBytes || !file.open(QIODevice::ReadOnly)) {
            ++skipped;
            continue;
        }
        const std::optional<QString> text = ImportedText::decode(file.readAll());
        if (!text) {
            unreadable.append(QFileInfo(path).fileName());
            continue;
        }
        const QString content = paragraphs(*text);
        if (content.isEmpty()) {
            ++skipped;
            continue;
        }
        QJsonObject article = newArticle(QFileInfo(path).completeBaseName(), content);
        article.insert(QStringLiteral("cate_keys"), keys);
        article.insert(QStringLiteral("cate_list"), categories);
        library.add(article);
        ++added;
    }
    // Done, but not everything dropped was a txt file with text: the back-end says so.
    QStringList notes;
    if (skipped > 0)
        notes.append(QStringLiteral("%1项不是有内容的txt文件，已跳过").arg(skipped));
    if (!unreadable.isEmpty())
        notes.append(ImportedText::unreadableMessage(fileNames(unreadable)));
    if (added == 0)
        return replyJson(1, unreadable.isEmpty() ? QStringLiteral("没有找到可导入的txt文件") : notes.join(QStringLiteral("；")));
    if (!notes.isEmpty())
        return replyJson(0, QStringLiteral("已导入%1篇文章，").arg(added) + notes.join(QStringLiteral("；")));
    return okReply();
}

QByteArray excelDemo(StandinService &service, const FormData &)
{
    const XlsxSheet::Rows rows{
        {QStringLiteral("标题"), QStringLiteral("摘要"), QStringLiteral("内容"), QStringLiteral("缩略图"),
         QStringLiteral("分类"), QStringLiteral("关键词"), QStringLiteral("来源网址"), QStringLiteral("发布到网站"),
         QStringLiteral("发布时间")},
        {QStringLiteral("示例文章标题"), QStringLiteral("一句话摘要"), QStringLiteral("<p>文章正文</p>"), QString(),
         QStringLiteral("新闻"), QStringLiteral("建站，教程"), QStringLiteral("https://www.example.com/post/1"),
         QStringLiteral("www.example.com"), QStringLiteral("2025-01-01 08:00:00")},
    };
    QDir folder(QDir(service.dataFolder()).filePath(QStringLiteral("excel")));
    if (!StandinService::makeOwnFolder(folder.path()))
        return replyJson(-1, QStringLiteral("无法创建文件夹：") + QDir::toNativeSeparators(folder.path()));
    const QString path = folder.filePath(QStringLiteral("文章导入模板-") +
                                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz")) +
                                         QStringLiteral(".xlsx"));
    if (!XlsxSheet::write(path, rows, QStringLiteral("文章")))
        return replyJson(-1, QStringLiteral("无法保存文件：") + QDir::toNativeSeparators(path));
    return okReply({{QStringLiteral("excel_path"), QDir::toNativeSeparators(path)}});
}

} // namespace

void registerArticleImportArea(StandinService &service)
{
    // Cached uploads left by an earlier run (closed before their import) are not kept.
    QDir(cachedUploadFolder(service)).removeRecursively();
    service.registerMethod(QStringLiteral("file.upload"), uploadFile);
    service.registerMethod(QStringLiteral("file.excel.head"), excelHead);
    service.registerMethod(QStringLiteral("article.import.excel"), importExcel);
    service.registerMethod(QStringLiteral("article.import.txt"), importTxt);
    service.registerMethod(QStringLiteral("article.excel.demo"), excelDemo);
}

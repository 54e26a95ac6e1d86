// Batch SQL and TDK runs on websites: the SQL blocks and TDK lines made from the chosen
// websites, the Excel template and its conversion into SQL, and the runs, which are recorded
// and carried out as tasks on the websites.
#include "core/reply_json.h"
#include "sites_area.h"
#include "standin_service.h"
#include "xlsx_sheet.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

// Written as the top row of the template by excelDemo(); excelMake() recognises that row by this
// text and skips it.
const QString kHeaderDomain = QStringLiteral("网站域名");
const QString kHeaderSql = QStringLiteral("SQL语句");

// The first entry of the domain array names the website in scripts and TDK lines. An empty array
// gives an empty text.
QString mainDomain(const QJsonObject &record)
{
    return record.value(QStringLiteral("domain")).toArray().at(0).toString();
}

// Lower-cased so that runSql() can compare without regard to case.
QStringList domainsOf(const QJsonObject &record)
{
    QStringList out;
    for (const QJsonValue &value : record.value(QStringLiteral("domain")).toArray())
        out.append(value.toString().toLower());
    return out;
}

QJsonArray idArray(const QList<qint64> &ids)
{
    QJsonArray out;
    for (qint64 id : ids)
        out.append(id);
    return out;
}

// Builds a script to edit, one block per chosen website: the main domain on a line, then the given
// script or a placeholder comment. Nothing is run or recorded here.
QByteArray makeSql(StandinService &service, const FormData &form)
{
    SiteStore &store = SiteStore::of(service);
    // Applies the results of tasks whose time has passed, so the records read below are current.
    store.advance();
    const QList<qint64> ids = SiteFields::selected(store, form);
    if (ids.isEmpty())
        return replyJson(-1, QStringLiteral("请勾选需要执行SQL的站点"));
    const QString given = form.text(QStringLiteral("script")).trimmed();
    QJsonArray domains;
    QStringList blocks;
    for (qint64 id : ids) {
        const QString domain = mainDomain(*store.find(id));
        domains.append(domain);
        blocks.append(
            domain + u'\n' +
            (given.isEmpty() ? QStringLiteral("-- 在此输入要在该网站执行的SQL语句，一行一条") : given));
    }
    return okReply({{QStringLiteral("script"), blocks.join(QStringLiteral("\n\n"))},
                    {QStringLiteral("domain_list"), domains}});
}

// The checks come before recordRun() and startTask(), so a refused request leaves neither a
// history entry nor a task.
QByteArray runSql(StandinService &service, const FormData &form)
{
    SiteStore &store = SiteStore::of(service);
    store.advance();
    const QString script = form.text(QStringLiteral("script"));
    if (script.trimmed().isEmpty())
        return replyJson(-1, QStringLiteral("请输入执行脚本"));
    QList<qint64> ids = SiteFields::selected(store, form);
    if (ids.isEmpty())
        return replyJson(-1, QStringLiteral("请勾选需要执行SQL的站点"));
    // When set, the whole script goes to all the chosen websites and its first line is not read as
    // a domain.
    const bool allSame = SiteFields::flag(form, QStringLiteral("all_same"));
    if (!allSame) {
        // One block per website: its domain on the first line, then its statements.
        const QString domain = script.section(u'\n', 0, 0).trimmed().toLower();
        // Everything after the first line counts as statements: "a.com\nSELECT 1" gives the domain
        // a.com and the statement SELECT 1, while "a.com" alone is refused.
        if (script.section(u'\n', 1).trimmed().isEmpty())
            return replyJson(-1, QStringLiteral("请输入网站") + domain + QStringLiteral("的执行脚本"));
        QList<qint64> matching;
        for (qint64 id : ids) {
            // Any domain of a website may head the block, not just its main one.
            if (domainsOf(*store.find(id)).contains(domain))
                matching.append(id);
        }
        if (matching.isEmpty())
            return replyJson(-1, QStringLiteral("所选网站中没有：") + domain);
        // Narrows the run to the first match, so the history and the tasks below name one website.
        ids = matching.mid(0, 1);
    }
    // Stored after the narrowing above, so web_ids holds the websites the tasks are started on.
    store.recordRun(QStringLiteral("sql"), {{QStringLiteral("script"), script},
                                            {QStringLiteral("all_same"), allSame},
                                            {QStringLiteral("web_ids"), idArray(ids)}});
    // The task is given no values to apply, so its end changes the website's message and tip but
    // no other field. The script itself stays in the run history.
    for (qint64 id : ids)
        store.startTask(
            id, SiteStore::Task{QStringLiteral("正在执行SQL脚本"), QStringLiteral("SQL脚本执行完成")});
    return okReply();
}

// Writes a template with a header and one row per domain sent, the SQL column left blank for the
// user. excelMake() reads the filled-in file back.
QByteArray excelDemo(StandinService &service, const FormData &form)
{
    XlsxSheet::Rows rows{{kHeaderDomain, kHeaderSql}};
    for (const QString &domain : form.texts(QStringLiteral("domain_list")))
        rows.append({domain, QString()});
    QDir folder(QDir(service.dataFolder()).filePath(QStringLiteral("excel")));
    if (!StandinService::makeOwnFolder(folder.path()))
        return replyJson(-1, QStringLiteral("无法创建文件夹：") + QDir::toNativeSeparators(folder.path()));
    // The time stamp has 17 digits, down to the millisecond, which keeps templates made at
    // different moments from sharing a name.
    const QString path = folder.filePath(
        QStringLiteral("SQL脚本模板-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz")) + QStringLiteral(".xlsx"));
    if (!XlsxSheet::write(path, rows, QStringLiteral("SQL")))
        return replyJson(-1, QStringLiteral("无法保存文件：") + QDir::toNativeSeparators(path));
    return okReply({{QStringLiteral("excel_path"), QDir::toNativeSeparators(path)}});
}

QByteArray excelMake(StandinService &, const FormData &form)
{
    // excelDemo() hands out the path with native separators, so it is turned back here; the error
    // text below repeats it as it was sent.
    const QString path = QDir::fromNativeSeparators(form.text(QStringLiteral("excel_path")));
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return replyJson(-1, QStringLiteral("文件不存在：") + form.text(QStringLiteral("excel_path")));
    const auto rows = XlsxSheet::read(path);
    if (!rows)
        return replyJson(-1, QStringLiteral("EXCEL文档格式不正确"));
    // One block per domain, in the order the domains first appear; a row holds a domain and
    // one or more statements.
    QStringList order;
    QHash<QString, QStringList> statements;
    for (const QStringList &row : *rows) {
        // value() gives an empty text for a cell the row does not have, so short rows fall to the
        // check below.
        const QString domain = row.value(0).trimmed();
        const QString sql = row.value(1).trimmed();
        // Skips the header and template rows whose SQL was never filled in.
        if (domain.isEmpty() || sql.isEmpty() || domain == kHeaderDomain)
            continue;
        // Must come before statements[domain], which creates the key: after it, contains() would
        // be true and the domain would be lost from order. The hash itself keeps no order.
        if (!statements.contains(domain))
            order.append(domain);
        statements[domain].append(sql);
    }
    if (order.isEmpty())
        return replyJson(-1, QStringLiteral("EXCEL文档中没有可执行的SQL语句"));
    QStringList blocks;
    // Rows (a, S1), (b, S2), (a, S3) give the block a, S1, S3, an empty line, then the block b,
    // S2.
    for (const QString &domain : order)
        blocks.append(domain + u'\n' + statements.value(domain).join(u'\n'));
    return okReply({{QStringLiteral("script"), blocks.join(QStringLiteral("\n\n"))}});
}

// Gives one line per website with five fields joined by "||": domain, title, subtitle, keywords,
// description. runTdk() expects the same layout.
QByteArray makeTdk(StandinService &service, const FormData &form)
{
    SiteStore &store = SiteStore::of(service);
    store.advance();
    const QList<qint64> ids = SiteFields::selected(store, form);
    if (ids.isEmpty())
        return replyJson(-1, QStringLiteral("请勾选需要设置TDK的站点"));
    QJsonArray lines;
    for (qint64 id : ids) {
        const QJsonObject record = *store.find(id);
        const QString title = record.value(QStringLiteral("title")).toString();
        const QJsonObject tdk = record.value(QStringLiteral("tdk")).toObject();
        // The stored title is cut at its first '-': "a-b-c" gives the title "a" and the subtitle
        // "b-c". Without a '-', the subtitle is empty.
        lines.append(QStringList{mainDomain(record), title.section(u'-', 0, 0), title.section(u'-', 1),
                                 tdk.value(QStringLiteral("keywords")).toString(),
                                 tdk.value(QStringLiteral("description")).toString()}
                         .join(QStringLiteral("||")));
    }
    return okReply({{QStringLiteral("tdk_list"), lines}});
}

// Works in two passes: all lines are parsed and matched first, then the tasks start. A malformed
// last line therefore stops the run before a website is touched.
QByteArray runTdk(StandinService &service, const FormData &form)
{
    SiteStore &store = SiteStore::of(service);
    store.advance();
    const QStringList lines = form.texts(QStringLiteral("tdk_list"));
    if (lines.isEmpty())
        return replyJson(-1, QStringLiteral("请输入网站TDK"));
    if (lines.size() > 100)
        return replyJson(-1, QStringLiteral("每次最多设置100个网站"));
    struct Change
    {
        qint64 id;
        QStringList fields;
    };
    QList<Change> changes;
    QStringList unknown;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList fields = lines.at(i).split(QStringLiteral("||"));
        // Empty fields still count, but a "||" inside the description makes a sixth field and the
        // line is refused.
        if (fields.size() != 5)
            return replyJson(-1,
                             QStringLiteral("第") + QString::number(i + 1) + QStringLiteral("行格式不正确"));
        // Host 0 means that websites on all servers are searched.
        const auto record = store.findByDomain(0, {fields.at(0)});
        if (!record)
            unknown.append(fields.at(0));
        else
            changes.append(Change{record->value(QStringLiteral("id")).toInteger(), fields});
    }
    // Unknown domains fail the request when no line matched at all; otherwise they are passed over
    // and the rest goes ahead.
    if (changes.isEmpty())
        return replyJson(-1, QStringLiteral("没有找到网站：") + unknown.join(u'，'));
    QJsonArray ids;
    for (const Change &change : changes) {
        const QString title = change.fields.at(1).trimmed();
        const QString subtitle = change.fields.at(2).trimmed();
        // The new title and TDK travel in the task and reach the record when it ends. If two lines
        // name one website, the later task replaces the earlier. An empty subtitle leaves out the
        // '-', the reverse of makeTdk().
        store.startTask(
            change.id,
            SiteStore::Task{QStringLiteral("正在设置TDK"),
                            QStringLiteral("TDK设置完成"),
                            {{QStringLiteral("title"), subtitle.isEmpty() ? title : title + u'-' + subtitle},
                             {QStringLiteral("tdk"),
                              QJsonObject{{QStringLiteral("keywords"), change.fields.at(3).trimmed()},
                                          {QStringLiteral("description"), change.fields.at(4).trimmed()}}}}});
        ids.append(change.id);
    }
    // Keeps the lines as sent, unmatched ones included, while web_ids lists the matched websites.
    store.recordRun(QStringLiteral("tdk"), {{QStringLiteral("tdk_list"), QJsonArray::fromStringList(lines)},
                                            {QStringLiteral("web_ids"), ids}});
    return okReply();
}

} // namespace

// Registering touches no store: the handlers that need one fetch it through SiteStore::of() when
// called.
void registerSiteScriptMethods(StandinService &service)
{
    service.registerMethod(QStringLiteral("web.sql.make"), makeSql);
    service.registerMethod(QStringLiteral("web.sql.run"), runSql);
    service.registerMethod(QStringLiteral("web.sql.excel.demo"), excelDemo);
    service.registerMethod(QStringLiteral("web.sql.excel.make"), excelMake);
    service.registerMethod(QStringLiteral("web.tdk.make"), makeTdk);
    service.registerMethod(QStringLiteral("web.tdk.run"), runTdk);
}

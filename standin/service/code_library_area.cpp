// The code library: named groups of HTML snippets that article bodies draw from. Groups live in
// the "code_groups" area and snippets (with their group's gid) in "code_snippets", both with a
// small demo set; code.search answers pages of 20, the snippets marked to go first (sort 9999)
// ahead of the others and the newest first within each.
#include "code_library_area.h"
#include "area_records.h"
#include "core/reply_json.h"
#include "standin_service.h"

#include <algorithm>

namespace {
const QString kGroups = QStringLiteral("code_groups");
const QString kSnippets = QStringLiteral("code_snippets");
constexpr qint64 kPageSize = 20;

QJsonArray demoGroups()
{
    return QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("文章底部推广")}},
                      QJsonObject{{QStringLiteral("name"), QStringLiteral("正文广告位")}}};
}

AreaRecords groupRecords(StandinService &service)
{
    return AreaRecords(service, kGroups, demoGroups);
}

// Opens the snippets. Their demo set depends on the groups' records, so the seeding function
// captures the service and reads the groups itself instead of relying on the order in which the
// two areas are first used.
AreaRecords snippetRecords(StandinService &service)
{
    return AreaRecords(service, kSnippets, [&service] {
        // The demo snippets belong to the demo groups, which take the first ids.
        const QJsonArray groups = groupRecords(service).all();
        // The ids are read, not assumed to start at 1; the 1 is for an empty group list. The
        // second group is taken to follow directly: with first = 1 the three snippets get gids 1,
        // 1 and 2.
        const qint64 first = groups.isEmpty() ? 1 : RecordRead::id(groups.first().toObject().value(QStringLiteral("id")));
        const auto snippet = [](qint64 gid, const char *content, qint64 sort) {
            return QJsonObject{{QStringLiteral("gid"), gid},
                               {QStringLiteral("content"), QString::fromUtf8(content)},
                               {QStringLiteral("sort"), sort}};
        };
        return QJsonArray{
            snippet(first, "<p>更多建站教程，请访问<a href=\"https://www.example.com/\">示例站</a>。</p>", 0),
            snippet(first, "<div class=\"promo\">新用户首月免费试用</div>", 9999),
            snippet(first + 1, "<div class=\"ad-slot\"><img src=\"https://www.example.com/ad.png\" alt=\"广告\"></div>", 0),
        };
    });
}

// Copies the four named fields, so anything else a stored record holds stays out of the replies.
QJsonObject snippetForReply(const QJsonObject &record)
{
    return QJsonObject{{QStringLiteral("id"), record.value(QStringLiteral("id"))},
                       {QStringLiteral("gid"), record.value(QStringLiteral("gid"))},
                       {QStringLiteral("content"), record.value(QStringLiteral("content"))},
                       {QStringLiteral("sort"), record.value(QStringLiteral("sort"))}};
}

QByteArray searchGroups(StandinService &service, const FormData &)
{
    return okReply({{QStringLiteral("group_list"), groupRecords(service).all()}});
}

QByteArray saveGroup(StandinService &service, const FormData &form)
{
    const QString name = form.text(QStringLiteral("name")).trimmed();
    if (name.isEmpty())
        return replyJson(1, QStringLiteral("请输入分组名称"));
    AreaRecords groups = groupRecords(service);
    const qint64 id = form.integer(QStringLiteral("id"));
    // Without a positive id the name becomes a new group, and the reply holds the record from
    // add() with its id. Names are not compared, so two groups may share one.
    if (id <= 0)
        return okReply({{QStringLiteral("group"), groups.add(QJsonObject{{QStringLiteral("name"), name}})}});
    std::optional<QJsonObject> group = groups.find(id);
    if (!group)
        return replyJson(1, QStringLiteral("分组不存在"));
    group->insert(QStringLiteral("name"), name);
    groups.replace(*group);
    return okReply({{QStringLiteral("group"), *group}});
}

QByteArray deleteGroup(StandinService &service, const FormData &form)
{
    const qint64 id = form.integer(QStringLiteral("id"));
    // The snippets are opened while the group still exists because their demo seeding reads the
    // first group's id. Seeding after group 1 had gone would start from group 2 and give the demo
    // snippets gids 2 and 3.
    AreaRecords snippets = snippetRecords(service);
    if (!groupRecords(service).remove(id))
        return replyJson(1, QStringLiteral("分组不存在"));
    // The group's snippets go with it.
    QJsonArray &records = snippets.records();
    // Walks backwards so that removeAt() does not shift a record that is still to be looked at.
    // With gids 1, 1, 2 and id 1, index 2 is kept, then 1 and 0 are removed.
    for (qsizetype i = records.size() - 1; i >= 0; --i) {
        if (RecordRead::id(records.at(i).toObject().value(QStringLiteral("gid"))) == id)
            records.removeAt(i);
    }
    // The loop edits the array through the reference from records(), so the change has to be saved
    // explicitly; this also means one save for the group instead of one for each snippet.
    snippets.save();
    return okReply();
}

QByteArray searchSnippets(StandinService &service, const FormData &form)
{
    const qint64 gid = form.integer(QStringLiteral("gid"));
    // A page of 0 or below is read as page 1, which keeps the start index below from going
    // negative.
    const qint64 page = std::max<qint64>(1, form.integer(QStringLiteral("page"), 1));
    const QString keyword = form.text(QStringLiteral("keyword")).trimmed();
    QList<QJsonObject> found;
    for (const QJsonValue &value : snippetRecords(service).all()) {
        const QJsonObject record = value.toObject();
        // A gid of 0 or below searches across the groups.
        if (gid > 0 && RecordRead::id(record.value(QStringLiteral("gid"))) != gid)
            continue;
        if (!keyword.isEmpty() &&
            !record.value(QStringLiteral("content")).toString().contains(keyword, Qt::CaseInsensitive))
            continue;
        found.append(record);
    }
    // Higher sort first, then higher id, which stands for newer. Ids 1, 2 and 3 with sorts 0, 9999
    // and 0 come out as 2, 3, 1.
    std::stable_sort(found.begin(), found.end(), [](const QJsonObject &a, const QJsonObject &b) {
        const qint64 sortA = a.value(QStringLiteral("sort")).toInteger();
        const qint64 sortB = b.value(QStringLiteral("sort")).toInteger();
        if (sortA != sortB)
            return sortA > sortB;
        return RecordRead::id(a.value(QStringLiteral("id"))) > RecordRead::id(b.value(QStringLiteral("id")));
    });
    QJsonArray list;
    // With 45 matches, page 2 covers indexes 20 to 39 and page 3 covers 40 to 44. Page 4 starts at
    // 60, past the end, and gives an empty list rather than an error.
    const qint64 from = (page - 1) * kPageSize;
    for (qint64 i = from; i < std::min<qint64>(found.size(), from + kPageSize); ++i)
        list.append(snippetForReply(found.at(i)));
    // The total counts the matches before paging, so the client can work out the number of pages.
    return okReply({{QStringLiteral("code_list"), list}, {QStringLiteral("total"), qint64(found.size())}});
}

QByteArray updateSnippet(StandinService &service, const FormData &form)
{
    const QString content = form.text(QStringLiteral("content"));
    // Trimming serves the emptiness test alone; the content is stored with its leading and
    // trailing white space.
    if (content.trimmed().isEmpty())
        return replyJson(1, QStringLiteral("请输入代码"));
    AreaRecords snippets = snippetRecords(service);
    std::optional<QJsonObject> snippet = snippets.find(form.integer(QStringLiteral("id")));
    if (!snippet)
        return replyJson(1, QStringLiteral("代码不存在"));
    snippet->insert(QStringLiteral("content"), content);
    // Just two values are stored: 9999 for a snippet marked to go first, 0 for anything else the
    // client sends. The gid is left as it was, so an update cannot move a snippet to another
    // group.
    snippet->insert(QStringLiteral("sort"), form.integer(QStringLiteral("sort")) == 9999 ? 9999 : 0);
    snippets.replace(*snippet);
    return okReply();
}

QByteArray deleteSnippet(StandinService &service, const FormData &form)
{
    if (!snippetRecords(service).remove(form.integer(QStringLiteral("id"))))
        return replyJson(1, QStringLiteral("代码不存在"));
    return okReply();
}

QByteArray addSnippets(StandinService &service, const FormData &form)
{
    const qint64 gid = form.integer(QStringLiteral("gid"));
    // Checked before anything is added, so that no snippet is stored under a group that does not
    // exist.
    if (!groupRecords(service).find(gid))
        return replyJson(1, QStringLiteral("分组不存在"));
    QStringList contents;
    // Blank entries are dropped silently; the request fails only when nothing is left. Three
    // entries of which one is blank add two snippets.
    for (const QString &content : form.texts(QStringLiteral("content_list"))) {
        if (!content.trimmed().isEmpty())
            contents.append(content);
    }
    if (contents.isEmpty())
        return replyJson(1, QStringLiteral("请输入html代码"));
    AreaRecords snippets = snippetRecords(service);
    QJsonArray added;
    // Snippets are added in the order given, so later entries get the later place in the store.
    // They start unmarked, with sort 0, and the reply lists them with their new ids.
    for (const QString &content : std::as_const(contents)) {
        added.append(snippetForReply(snippets.add(QJsonObject{{QStringLiteral("gid"), gid},
                                                              {QStringLiteral("content"), content},
                                                              {QStringLiteral("sort"), 0}})));
    }
    return okReply({{QStringLiteral("code_list"), added}});
}

} // namespace

// One pass fills two lists, which keeps the stored order within each: ids 1, 2 and 3 with sorts 0,
// 9999 and 0 give the contents of 2, 1, 3. The order of gids has no influence, and an empty gids
// gives an empty list.
QStringList codeSnippetsOfGroups(StandinService &service, const QList<qint64> &gids)
{
    QStringList first;
    QStringList rest;
    for (const QJsonValue &value : snippetRecords(service).all()) {
        const QJsonObject record = value.toObject();
        if (!gids.contains(RecordRead::id(record.value(QStringLiteral("gid")))))
            continue;
        const QString content = record.value(QStringLiteral("content")).toString();
        (record.value(QStringLiteral("sort")).toInteger() == 9999 ? first : rest).append(content);
    }
    return first + rest;
}

void registerCodeLibraryArea(StandinService &service)
{
    service.registerMethod(QStringLiteral("code.group.search"), searchGroups);
    service.registerMethod(QStringLiteral("code.group.save"), saveGroup);
    service.registerMethod(QStringLiteral("code.group.delete"), deleteGroup);
    service.registerMethod(QStringLiteral("code.search"), searchSnippets);
    service.registerMethod(QStringLiteral("code.update"), updateSnippet);
    service.registerMethod(QStringLiteral("code.delete"), deleteSnippet);
    service.registerMethod(QStringLiteral("code.add"), addSnippets);
}

// What installing and AI building ask of the back-end: the local file of a site package, the
// server ads of the install screen (one demo banner whose picture is served here) and AI site
// building, which takes a few seconds per site and fails once for some domains so that retries
// show.
#include "core/reply_json.h"
#include "packages_area.h"
#include "standin_service.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {

// The two paths are used both to register the files and to build the addresses sent in replies, so
// a changed path stays in step in both places.
const QByteArray kAdPicturePath = "/static/ad/host_1.svg";
const QByteArray kPreviewPath = "/static/ai/preview.html";

const QByteArray kAdPicture = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="760" height="240" viewBox="0 0 760 240">
<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#3f51b5"/><stop offset="1" stop-color="#00acc1"/></linearGradient></defs>
<rect width="760" height="240" rx="12" fill="url(#g)"/>
<circle cx="650" cy="120" r="70" fill="#ffffff" fill-opacity="0.15"/>
<rect x="60" y="70" width="300" height="34" rx="6" fill="#ffffff" fill-opacity="0.9"/>
<rect x="60" y="122" width="220" height="20" rx="5" fill="#ffffff" fill-opacity="0.6"/>
<rect x="60" y="156" width="160" height="20" rx="5" fill="#ffffff" fill-opacity="0.6"/>
</svg>
)svg";

const QByteArray kPreviewPage =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>preview</title></head>"
    "<body><h1>AI site preview</h1></body></html>";

// Lives in memory for the run of the process and is never saved, so ids count from 1 again and
// domains may fail again after a restart.
struct AiBuildState
{
    qint64 nextId = 1;
    QSet<QString> failedOnce;
};

// The state of one service, made with its defaults by the first call for that service. The
// reference points into the hash, so use it within the request and do not keep it: an entry added
// for another service may move it.
AiBuildState &aiState(StandinService &service)
{
    static QHash<const StandinService *, AiBuildState> states;
    return states[&service];
}

// Exactly "true" or "1" counts as set; any other text, "TRUE" among them, reads as false.
bool flag(const FormData &form, const QString &name)
{
    const QString value = form.text(name);
    return value == u"true" || value == u"1";
}

// The same domain always takes the same time; about one in three fails its first build.
uint domainHash(const QString &domain)
{
    // The first two bytes of the digest, low byte first, give 0 to 65535: bytes 0x34 and 0x12 make
    // 4660. The casts to uchar keep bytes from 0x80 up from turning negative.
    const QByteArray digest = QCryptographicHash::hash(domain.toUtf8(), QCryptographicHash::Md5);
    return uint(uchar(digest.at(0))) | (uint(uchar(digest.at(1))) << 8);
}

QString address(StandinService &service, const QByteArray &path)
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(service.port()) + QString::fromLatin1(path);
}

// Answers with the path only, in the platform's separators; the file is not opened here.
QByteArray packagePath(StandinService &service, const FormData &form)
{
    // Only the md5 of a package the service holds or offers names a file.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
    // Trimming and lowering come before the pattern, so an upper-case md5 is accepted. The 32 hex
    // digits leave no room for separators or dots in the file name built below.
    const QString md5 = form.text(QStringLiteral("md5")).trimmed().toLower();
    if (!hex.match(md5).hasMatch() ||
        !isKnownPackage(service, md5, flag(form, QStringLiteral("is_basic")), flag(form, QStringLiteral("is_agent"))))
        return replyJson(-1, QStringLiteral("站包不存在或已被删除"));
    const QString path = QDir(service.dataFolder()).filePath(QStringLiteral("packages/") + md5 + QStringLiteral(".vsx.gz"));
    return okReply({{QStringLiteral("pack_path"), QDir::toNativeSeparators(path)}});
}

// A position other than host_1 is no error: it gets a successful reply with an empty list.
QByteArray searchAds(StandinService &service, const FormData &form)
{
    QJsonArray list;
    if (form.text(QStringLiteral("position")) == u"host_1")
        list.append(QJsonObject{{QStringLiteral("img_url"), address(service, kAdPicturePath)},
                                {QStringLiteral("click_url"), QStringLiteral("https://www.example.com/")}});
    return okReply({{QStringLiteral("ad_list"), list}});
}

// A rebuild waits a fixed 300 ms. A first build waits 2000 to 3999 ms: a hash of 4660 gives 2000 +
// 660 = 2660.
int buildDelay(const FormData &form)
{
    if (flag(form, QStringLiteral("rebuild")))
        return 300;
    return 2000 + int(domainHash(form.text(QStringLiteral("domain"))) % 2000);
}

QByteArray buildSite(StandinService &service, const FormData &form)
{
    // Normalised first, so that "Example.com " and "example.com" share one hash and one entry in
    // failedOnce.
    const QString domain = form.text(QStringLiteral("domain")).trimmed().toLower();
    if (domain.isEmpty())
        return replyJson(-1, QStringLiteral("请输入网站域名"));
    if (form.text(QStringLiteral("script")).trimmed().isEmpty())
        return replyJson(-1, QStringLiteral("请输入AI建站指令"));
    // Any id above 0 passes; the account itself is not looked up.
    if (form.integer(QStringLiteral("account_id")) <= 0)
        return replyJson(-1, QStringLiteral("AI账号不存在"));
    AiBuildState &state = aiState(service);
    const bool rebuild = flag(form, QStringLiteral("rebuild"));
    // The failure is recorded before the reply, so the next try for the domain gets through. A
    // hash of 4662 divides by 3 and fails once; 4660 does not and succeeds at once. A rebuild
    // skips this test, and forms refused above do not use up the failure.
    if (!rebuild && domainHash(domain) % 3 == 0 && !state.failedOnce.contains(domain)) {
        state.failedOnce.insert(domain);
        return replyJson(-1, QStringLiteral("AI生成超时"));
    }
    QString title = form.text(QStringLiteral("title")).trimmed();
    // "shop.example.com" without a title becomes "shop官网".
    if (title.isEmpty())
        title = domain.section(u'.', 0, 0) + QStringLiteral("官网");
    // Taken after every refusal, so failed builds leave no gaps in the ids.
    const qint64 id = state.nextId++;
    return okReply({{QStringLiteral("web"), QJsonObject{
                                                {QStringLiteral("id"), id},
                                                {QStringLiteral("gid"), form.integer(QStringLiteral("gid"), 1)},
                                                {QStringLiteral("host_id"), form.integer(QStringLiteral("host_id"))},
                                                {QStringLiteral("domain"), domain},
                                                {QStringLiteral("title"), title},
                                                {QStringLiteral("preview"), address(service, kPreviewPath)},
                                            }}});
}

} // namespace

void registerInstallArea(StandinService &service)
{
    service.addStaticFile(kAdPicturePath, "image/svg+xml", kAdPicture);
    service.addStaticFile(kPreviewPath, "text/html; charset=utf-8", kPreviewPage);
    service.registerMethod(QStringLiteral("app.pack.path.get"), packagePath);
    service.registerMethod(QStringLiteral("ad.search"), searchAds);
    // The delay and the build each read the same form; the wait comes from buildDelay, and
    // buildSite itself never sleeps.
    service.registerDelayedMethod(QStringLiteral("web.ai.build"), buildDelay, buildSite);
}

/*
 * Keeps the administrators' accounts, their sessions and the password recovery, and registers the
 * methods that work on them. The method closures share one AdminState: its sessions are also
 * stored in the service's area, while recovery codes, code requests and sign-in failures live in
 * memory and end with the process. Methods read the user list afresh from the area, change a copy
 * and store it back whole. A session opened or ended is mirrored in the service's token list and
 * saved, so the two lists must change together. Registration seeds the area first and then loads
 * the stored sessions.
 */
#include "admin_area.h"

#include "password_hash.h"
#include "standin_seal.h"
#include "standin_service.h"

#include "build_config.h"
#include "core/client_cipher.h"
#include "core/reply_json.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <openssl/crypto.h>

#include <algorithm>
#include <memory>

namespace {

// These names are keys of the stored area. The list of users and the latest version have the same
// keys in the demo file, and the access token has one name in forms and replies, so changing a
// text here also changes what can be read back.
const QString kArea = QStringLiteral("admin");
const QString kAdmins = QStringLiteral("admins");
const QString kTokens = QStringLiteral("tokens");
const QString kNextId = QStringLiteral("next_id");
const QString kLatestVersion = QStringLiteral("latest_version");
const QString kHash = QStringLiteral("password_hash");
const QString kSealed = QStringLiteral("password_sealed");
const QString kAccessToken = QStringLiteral("access_token");
constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The token identifies the caller; the session key enciphers passwords for that caller in search.
// Both are random and made together in openSession.
struct Session
{
    QString token;
    qint64 adminId = 0; // 0: handed out while no administrator exists
    QString sessionKey;
};

struct Recovery
{
    QString code;
    // In seconds of service.secondsNow(); the code is refused from this very second on.
    qint64 expires = 0;
    int triesLeft = 0;
};

// The codes recently sent for one name.
struct CodeRequests
{
    QList<qint64> sentAt; // within the window, oldest first
    // 0 means that no pause was set, which lets sendForgetCode tell a pause that has run out from
    // none at all.
    qint64 pausedUntil = 0;
};

// The failed sign-ins of one name.
struct SignInFailures
{
    // Failures in a row; a successful sign-in removes the entry, and a quiet spell longer than the
    // longest lock starts the count again.
    int count = 0;
    qint64 lastAt = 0;
    qint64 lockedUntil = 0;
};

// How many names' failures are kept: beyond it those below the limit are forgotten first, so a
// caller trying many names cannot grow the table without end or free a locked name.
constexpr qsizetype kMostFailureNames = 4096;

// Keeps a mere reference to the seal, so the seal must outlive this state and the closures that
// share it.
struct AdminState
{
    explicit AdminState(const StandinSeal &folderSeal) : seal(folderSeal) {}
    const StandinSeal &seal;
    QList<Session> sessions; // oldest first
    QHash<QString, Recovery> recoveries;
    QHash<QString, CodeRequests> codeRequests;
    QHash<QString, SignInFailures> signInFailures;
};
using State = std::shared_ptr<AdminState>;

QString builtinKey()
{
    return QString::fromLatin1(BuildConfig::builtinCipherKey);
}

// Wall-clock time for the text of uni_key. Locks, pauses and expiry go by service.secondsNow()
// instead, and the two should not be mixed in one comparison.
qint64 now()
{
    return QDateTime::currentSecsSinceEpoch();
}

QString compactJson(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// ---- users ----

QJsonArray admins(StandinService &service)
{
    return service.area(kArea).value(kAdmins).toArray();
}

// Saves the whole area, so values put into it beforehand, such as next_id in seed and add, reach
// the disk with the same write.
void storeAdmins(StandinService &service, const QJsonArray &list)
{
    service.area(kArea).insert(kAdmins, list);
    service.saveArea(kArea);
}

// The comparison is exact, including case; -1 when no user has the name.
qsizetype indexByName(const QJsonArray &list, const QString &username)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).toObject().value(QStringLiteral("username")).toString() == username)
            return i;
    }
    return -1;
}

qsizetype indexById(const QJsonArray &list, qint64 id)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).toObject().value(QStringLiteral("id")).toInteger() == id)
            return i;
    }
    return -1;
}

// What replies show of a user: never its hash or sealed copy.
QJsonObject publicAdmin(const QJsonObject &record)
{
    return QJsonObject{{QStringLiteral("id"), record.value(QStringLiteral("id"))},
                       {QStringLiteral("username"), record.value(QStringLiteral("username"))},
                       {QStringLiteral("email"), record.value(QStringLiteral("email"))}};
}

// Changes the record only once hashing has succeeded, so a failure leaves the old password whole.
// The hash serves sign-in and the sealed copy lets search show the password; they must be replaced
// together. The record is the caller's copy and still has to be stored.
bool setPassword(QJsonObject &record, const QString &password, const AdminState &state)
{
    const QString hashed = PasswordHash::hash(password);
    if (hashed.isEmpty())
        return false;
    record.insert(kHash, hashed);
    record.insert(kSealed, state.seal.seal(password));
    return true;
}

// ---- sessions ----

void storeSessions(StandinService &service, const AdminState &state)
{
    // Rewrites the complete list in its order, which keeps the oldest session first after a
    // restart too. Token and session key are sealed before they enter the area; the user's id
    // stays readable.
    QJsonArray list;
    for (const Session &session : state.sessions)
        list.append(QJsonObject{{QStringLiteral("token"), state.seal.seal(session.token)},
                                {QStringLiteral("admin_id"), session.adminId},
                                {QStringLiteral("session_key"), state.seal.seal(session.sessionKey)}});
    service.area(kArea).insert(kTokens, list);
    service.saveArea(kArea);
}

void loadSessions(StandinService &service, AdminState &state)
{
    // Appends in stored order and tells the service about each token accepted. An entry passed
    // over stays in the area until the next storeSessions rewrites the list.
    const QJsonArray list = service.area(kArea).value(kTokens).toArray();
    for (const QJsonValue &value : list) {
        const QJsonObject record = value.toObject();
        const auto token = state.seal.open(record.value(QStringLiteral("token")).toString());
        const auto key = state.seal.open(record.value(QStringLiteral("session_key")).toString());
        if (!token || !key || token->isEmpty() || key->size() != 32)
            continue; // sealed under a key that is gone: that user signs in again
        state.sessions.append(Session{*token, record.value(QStringLiteral("admin_id")).toInteger(), *key});
        service.addToken(*token);
    }
}

// The result points into state.sessions and holds only until that list changes, so callers that
// open or close sessions need a copy. An empty token finds nothing.
const Session *findSession(const AdminState &state, const QString &token)
{
    if (token.isEmpty())
        return nullptr;
    const QByteArray wanted = token.toUtf8();
    for (const Session &session : state.sessions) {
        const QByteArray held = session.token.toUtf8();
        // CRYPTO_memcmp needs equal lengths, hence the size test first. Its running time does not
        // depend on where two tokens differ.
        if (held.size() == wanted.size() &&
            CRYPTO_memcmp(held.constData(), wanted.constData(), held.size()) == 0)
            return &session;
    }
    return nullptr;
}

// Returns a copy, which stays usable however the session list changes later.
Session openSession(StandinService &service, AdminState &state, qint64 adminId)
{
    // The token has 64 hexadecimal characters. The session key has 32, which is the length
    // loadSessions insists on and, as 32 bytes of UTF-8, a key size that encipher accepts.
    Session session{ClientCipher::randomHex(64), adminId, ClientCipher::randomHex(32)};
    state.sessions.append(session);
    service.addToken(session.token);
    // The new session is already in the list, so it counts towards the limit, and the sessions at
    // the front, the oldest, give way.
    while (state.sessions.size() > AdminArea::maxTokens)
        service.removeToken(state.sessions.takeFirst().token);
    storeSessions(service, state);
    return session;
}

template <typename Predicate>
void closeSessions(StandinService &service, AdminState &state, Predicate shouldClose)
{
    bool changed = false;
    // Runs from the end because takeAt shifts the entries behind it; the positions still to be
    // visited stay the same. The list is saved once after the loop, and not at all when nothing
    // matched.
    for (qsizetype i = state.sessions.size() - 1; i >= 0; --i) {
        if (shouldClose(state.sessions.at(i))) {
            service.removeToken(state.sessions.takeAt(i).token);
            changed = true;
        }
    }
    if (changed)
        storeSessions(service, state);
}

// The signed-in user of a request's token, or none (also for a token handed out before the
// first administrator existed).
std::optional<QJsonObject> signedInAdmin(StandinService &service, const AdminState &state,
                                         const FormData &form)
{
    const Session *session = findSession(state, form.text(kAccessToken));
    // A guest session has id 0 and is no sign-in, although its token is known.
    if (!session || session->adminId <= 0)
        return std::nullopt;
    const QJsonArray list = admins(service);
    const qsizetype index = indexById(list, session->adminId);
    // A session whose user is no longer in the list counts as not signed in.
    if (index < 0)
        return std::nullopt;
    return list.at(index).toObject();
}

// uni_key: six "_"-separated parts whose second is the session key, enciphered as data is.
QString uniKey(const Session &session)
{
    // The parts are hexadecimal text, numbers and a fixed word, none containing an underscore, so
    // splitting the deciphered text at underscores gives the six parts back.
    const QStringList parts{
        ClientCipher::randomHex(8), session.sessionKey,    QString::number(session.adminId),
        QString::number(now()),     QStringLiteral("brv"), ClientCipher::randomHex(8)};
    return ClientCipher::encipher(parts.join(u'_'), builtinKey());
}

QByteArray sealedReply(const QJsonObject &data)
{
    // The data object travels as one enciphered string under the built-in key, since a caller who
    // is just signing in does not have a session key yet.
    return okReply({{QStringLiteral("data"), ClientCipher::encipher(compactJson(data), builtinKey())}});
}

QJsonObject sessionData(StandinService &service, const Session &session, const QJsonObject &admin)
{
    // The enciphered uni_key is how the session key reaches the client; here it is not sent in a
    // field of its own.
    return QJsonObject{{QStringLiteral("version"), service.area(kArea).value(kLatestVersion).toString()},
                       {QStringLiteral("status"), 1},
                       {kAccessToken, session.token},
                       {QStringLiteral("uni_key"), uniKey(session)},
                       {QStringLiteral("admin"), admin}};
}

QByteArray refused(const QString &msg)
{
    // Code -1 is a refusal with a message to show; signedOut uses -2, so a client can tell a lost
    // session from a failed request.
    return replyJson(-1, msg);
}

QByteArray signedOut()
{
    return replyJson(-2, QStringLiteral("登录已失效，请重新登录"));
}

// ---- demo data ----

QJsonObject demoData()
{
    // The value "none" gives no demo users, an unset or empty variable the built-in resource, and
    // any other value is taken as a file path. A file that cannot be opened or parsed gives an
    // empty object, which seed treats like "none".
    const QString chosen = qEnvironmentVariable("BRIVELLO_STANDIN_DEMO");
    if (chosen == u"none")
        return {};
    QFile file(chosen.isEmpty() ? QStringLiteral(":/standin/demo/admins.json") : chosen);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

void seed(StandinService &service, const AdminState &state)
{
    // The presence of the key marks the area as seeded, not its content: a stored empty list stays
    // empty at the next start.
    if (service.area(kArea).contains(kAdmins))
        return;
    const QJsonObject demo = demoData();
    QJsonArray list;
    qint64 nextId = 1;
    for (const QJsonValue &value : demo.value(kAdmins).toArray()) {
        const QJsonObject given = value.toObject();
        const QString username = given.value(QStringLiteral("username")).toString();
        const QString password = given.value(QStringLiteral("password")).toString();
        // A skipped entry uses up no id. Of three entries whose second lacks a password, the
        // others get ids 1 and 2, and next_id becomes 3.
        if (username.isEmpty() || password.isEmpty() || indexByName(list, username) >= 0)
            continue;
        QJsonObject record{{QStringLiteral("id"), nextId},
                           {QStringLiteral("username"), username},
                           {QStringLiteral("email"), given.value(QStringLiteral("email")).toString()}};
        if (!setPassword(record, password, state))
            continue;
        list.append(record);
        ++nextId;
    }
    // These values go in before storeAdmins, whose save writes them together with the users.
    QJsonObject &area = service.area(kArea);
    const QString latest = demo.value(kLatestVersion).toString();
    area.insert(kLatestVersion, latest.isEmpty() ? QString::fromLatin1(BuildConfig::appVersion) : latest);
    area.insert(kNextId, nextId);
    area.insert(kTokens, QJsonArray());
    storeAdmins(service, list);
}

// ---- recovery ----

QString recoveryFilePath(const StandinService &service)
{
    return QDir(service.dataFolder()).filePath(QLatin1String(AdminArea::recoveryCodeFileName));
}

bool writeRecoveryFile(const QString &path, const QString &username, const QString &code)
{
    const QByteArray text =
        (QStringLiteral("用户 ") + username + QStringLiteral(" 的验证码：") + code + QStringLiteral("（") +
         QString::number(AdminArea::recoveryCodeSeconds / 60) + QStringLiteral(" 分钟内有效）\n"))
            .toUtf8();
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves an earlier code file as it was and a reader never meets half a text.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Narrowed to the owner before the code is written into the file.
    file.setPermissions(kOwnerOnly);
    if (file.write(text) != text.size() || !file.commit())
        return false;
    QFile::setPermissions(path, kOwnerOnly);
    return true;
}

QString recoveryCode()
{
    const QByteArray bytes = ClientCipher::randomBytes(4);
    // The empty text tells sendForgetCode that no random bytes were to be had.
    if (bytes.size() != 4)
        return {};
    // Joins the bytes with the highest first; the detour through quint8 keeps a byte above 127
    // from being extended as a negative number. Bytes 00 0F 42 47 give 1000007, whose remainder 7
    // becomes the code 000007.
    const quint32 value = (quint32(quint8(bytes[0])) << 24) | (quint32(quint8(bytes[1])) << 16) |
                          (quint32(quint8(bytes[2])) << 8) | quint32(quint8(bytes[3]));
    return QStringLiteral("%1").arg(value % 1000000, 6, 10, QLatin1Char('0'));
}

bool sameText(const QString &a, const QString &b)
{
    // Compares as findSession does: lengths first, then all bytes in a time that does not show
    // where they differ.
    const QByteArray left = a.toUtf8();
    const QByteArray right = b.toUtf8();
    return left.size() == right.size() &&
           CRYPTO_memcmp(left.constData(), right.constData(), left.size()) == 0;
}

// ---- methods ----

QByteArray auth(StandinService &service, AdminState &state, const FormData &form)
{
    const Session *session = findSession(state, form.text(kAccessToken));
    const QJsonArray list = admins(service);
    // A token of an existing user is answered with status 1 and fresh session data, without
    // opening a new session. With users present, every other token ends in status 0 below.
    if (session && session->adminId > 0) {
        const qsizetype index = indexById(list, session->adminId);
        if (index >= 0)
            return sealedReply(sessionData(service, *session, publicAdmin(list.at(index).toObject())));
    }
    // A guest token sent again is reused, so repeated calls before the first user exists do not
    // pile up sessions. The user id 0 in the reply stands for nobody being signed in.
    if (list.isEmpty()) {
        // No administrator yet: a session without one, so the first administrator can be set.
        const Session guest = session && session->adminId == 0 ? *session : openSession(service, state, 0);
        return sealedReply(sessionData(service, guest, QJsonObject{{QStringLiteral("id"), 0}}));
    }
    return sealedReply(
        QJsonObject{{QStringLiteral("version"), service.area(kArea).value(kLatestVersion).toString()},
                    {QStringLiteral("status"), 0}});
}

void forgetQuietFailures(AdminState &state, qint64 time)
{
    // First pass: drops names whose last failure is older than the longest lock and that are not
    // locked now. Erasing returns the next position, so the iterator moves on only in the other
    // branch.
    for (auto it = state.signInFailures.begin(); it != state.signInFailures.end();) {
        if (time - it->lastAt > AdminArea::signInLockMaxSeconds && it->lockedUntil <= time)
            it = state.signInFailures.erase(it);
        else
            ++it;
    }
    // Second pass, needed only if the table is still too large: drops names below the failure
    // limit, in no particular order, until the size fits. Names at or above the limit stay, even
    // if the table then remains over its size.
    for (auto it = state.signInFailures.begin();
         state.signInFailures.size() > kMostFailureNames && it != state.signInFailures.end();) {
        if (it->count < AdminArea::signInFailuresAllowed)
            it = state.signInFailures.erase(it);
        else
            ++it;
    }
}

void countFailure(AdminState &state, const QString &username, qint64 time)
{
    // Cleaning comes before the lookup below, because a reference into the hash does not survive
    // changes to it.
    if (state.signInFailures.size() >= kMostFailureNames)
        forgetQuietFailures(state, time);
    // A new name gets a zeroed entry here and reaches count 1 below.
    SignInFailures &failures = state.signInFailures[username];
    if (time - failures.lastAt > AdminArea::signInLockMaxSeconds)
        failures.count = 0;
    ++failures.count;
    failures.lastAt = time;
    // The failure that reaches the allowed number gives 0 and the basic lock; each further one
    // doubles it up to the maximum. A basic lock of 30 seconds, for instance, would grow to 60 and
    // then 120. From 16 on the maximum is taken directly, which keeps the shift small.
    const int beyond = failures.count - AdminArea::signInFailuresAllowed;
    if (beyond >= 0) {
        const qint64 lock = beyond >= 16 ? AdminArea::signInLockMaxSeconds
                                         : std::min<qint64>(qint64(AdminArea::signInLockSeconds) << beyond,
                                                            AdminArea::signInLockMaxSeconds);
        failures.lockedUntil = time + lock;
    }
}

QByteArray login(StandinService &service, AdminState &state, const FormData &form)
{
    const QString username = form.text(QStringLiteral("username"));
    const QString password = form.text(QStringLiteral("password"));
    // Attempts made during a lock return before countFailure, so they do not lengthen it.
    const qint64 time = service.secondsNow();
    // A locked name is refused before its password is looked at, whatever it is.
    if (const auto failures = state.signInFailures.constFind(username);
        failures != state.signInFailures.constEnd() && failures->lockedUntil > time)
        return refused(QStringLiteral("登录失败次数过多，请") + QString::number(failures->lockedUntil - time) +
                       QStringLiteral("秒后再试"));
    const QJsonArray list = admins(service);
    const qsizetype index = indexByName(list, username);
    const QJsonObject record = index >= 0 ? list.at(index).toObject() : QJsonObject();
    // An unknown name costs as much as a wrong password.
    static const QString unknownHash = PasswordHash::hash(QStringLiteral("unknown user"));
    const bool valid =
        PasswordHash::verify(password, index >= 0 ? record.value(kHash).toString() : unknownHash);
    // The index is tested besides the result of the comparison: for an unknown name the password
    // is checked against a substitute hash, and a match there must not sign anyone in.
    if (index < 0 || !valid || password.isEmpty()) {
        countFailure(state, username, time);
        return refused(QStringLiteral("用户名或密码错误"));
    }
    // Success forgets earlier failures, so the next lock again needs the full number of them.
    state.signInFailures.remove(username);
    const Session session = openSession(service, state, record.value(QStringLiteral("id")).toInteger());
    // Shares its shape with the reply of auth, minus version and status, which are taken out again
    // below.
    QJsonObject data = sessionData(service, session, publicAdmin(record));
    data.remove(QStringLiteral("version"));
    data.remove(QStringLiteral("status"));
    return sealedReply(data);
}

QByteArray getAdmin(StandinService &service, AdminState &state, const FormData &form)
{
    if (const auto admin = signedInAdmin(service, state, form))
        return okReply({{QStringLiteral("admin"), publicAdmin(*admin)}});
    // Before sign-in the recovery dialog only needs the administrator's name.
    const QJsonArray list = admins(service);
    if (list.isEmpty())
        return refused(QStringLiteral("尚未设置管理员"));
    return okReply({{QStringLiteral("admin"),
                     QJsonObject{{QStringLiteral("username"),
                                  list.first().toObject().value(QStringLiteral("username"))}}}});
}

// Checks the name, then the pause, then the interval since the last code, and records the request
// only once the code file is written. A failed write therefore neither counts towards the limit
// nor replaces a code sent earlier.
QByteArray sendForgetCode(StandinService &service, AdminState &state, const FormData &form)
{
    const QString username = form.text(QStringLiteral("username"));
    if (username.isEmpty())
        return refused(QStringLiteral("请输入用户名"));
    if (indexByName(admins(service), username) < 0)
        return refused(QStringLiteral("用户不存在"));
    const qint64 time = service.secondsNow();
    // Creates an entry for a first request. It stands after the check that the user exists, so
    // unknown names leave nothing in the table.
    CodeRequests &requests = state.codeRequests[username];
    if (requests.pausedUntil > time)
        return refused(QStringLiteral("验证码请求次数过多，请15分钟后再试"));
    // The pause has run out: the name starts afresh with its full number of codes, whatever is
    // still within the window.
    if (requests.pausedUntil > 0)
        requests = CodeRequests();
    // The times are in order, so it is enough to drop from the front until one lies within the
    // window.
    while (!requests.sentAt.isEmpty() && time - requests.sentAt.first() >= AdminArea::recoveryWindowSeconds)
        requests.sentAt.removeFirst();
    if (!requests.sentAt.isEmpty() && time - requests.sentAt.last() < AdminArea::recoveryCodeIntervalSeconds)
        return refused(QStringLiteral("验证码发送过于频繁，请稍后再试"));
    const QString code = recoveryCode();
    const QString path = recoveryFilePath(service);
    if (code.isEmpty() || !writeRecoveryFile(path, username, code))
        return refused(QStringLiteral("验证码发送失败"));
    requests.sentAt.append(time);
    // The code that reaches the limit is still delivered; the pause applies from the next request
    // on.
    if (requests.sentAt.size() >= AdminArea::recoveryCodesPerWindow)
        requests.pausedUntil = time + AdminArea::recoveryPauseSeconds;
    // Replaces an earlier code of the same name, so just the newest one works, and it comes with
    // its full number of tries.
    state.recoveries.insert(
        username, Recovery{code, time + AdminArea::recoveryCodeSeconds, AdminArea::recoveryCodeTries});
    return okReply({{QStringLiteral("to"), QDir::toNativeSeparators(path)}});
}

// Replaces a password on the strength of a recovery code. The code is used up by success, by
// expiry or by too many wrong tries; a request refused for another reason, such as an empty
// password, leaves it usable.
QByteArray forget(StandinService &service, AdminState &state, const FormData &form)
{
    const QString username = form.text(QStringLiteral("username"));
    const QString password = form.text(QStringLiteral("password"));
    const QString code = form.text(QStringLiteral("code"));
    auto recovery = state.recoveries.find(username);
    if (recovery == state.recoveries.end() || recovery->expires <= service.secondsNow()) {
        if (recovery != state.recoveries.end())
            state.recoveries.erase(recovery);
        return refused(QStringLiteral("验证码已失效，请重新获取"));
    }
    if (!sameText(code, recovery->code)) {
        // Counted down before the test: with 3 tries the wrong codes leave 2, 1 and 0, and the
        // third removes the code along with its file. Later attempts are then told that the code
        // has expired.
        if (--recovery->triesLeft <= 0) {
            state.recoveries.erase(recovery);
            QFile::remove(recoveryFilePath(service));
        }
        return refused(QStringLiteral("验证码错误"));
    }
    // Asked after the code is verified, so a caller without the right code learns nothing from it,
    // and forgetting the password costs no try.
    if (password.isEmpty())
        return refused(QStringLiteral("请输入新密码"));
    QJsonArray list = admins(service);
    const qsizetype index = indexByName(list, username);
    if (index < 0)
        return refused(QStringLiteral("用户不存在"));
    QJsonObject record = list.at(index).toObject();
    if (!setPassword(record, password, state))
        return refused(QStringLiteral("密码保存失败"));
    list.replace(index, record);
    storeAdmins(service, list);
    // The iterator is still good because nothing has changed the recoveries since the lookup.
    // Removing the code requests as well lifts a pause, so a later recovery starts without limits
    // carried over.
    state.recoveries.erase(recovery);
    state.codeRequests.remove(username);
    QFile::remove(recoveryFilePath(service));
    // A reset password ends the sessions signed in with the old one.
    const qint64 id = record.value(QStringLiteral("id")).toInteger();
    closeSessions(service, state, [id](const Session &session) { return session.adminId == id; });
    return okReply();
}

QByteArray add(StandinService &service, AdminState &state, const FormData &form)
{
    QJsonArray list = admins(service);
    // Taken before the new user is appended, since it decides both who may call and, at the end,
    // whether guest sessions are closed.
    const bool first = list.isEmpty();
    // Only while no administrator exists may a caller without a session add one.
    if (!first && service.requireTokens && !signedInAdmin(service, state, form))
        return signedOut();
    const QString username = form.text(QStringLiteral("username"));
    const QString password = form.text(QStringLiteral("password"));
    if (username.isEmpty())
        return refused(QStringLiteral("请输入用户名"));
    if (password.isEmpty())
        return refused(QStringLiteral("请输入密码"));
    if (indexByName(list, username) >= 0)
        return refused(QStringLiteral("用户名已存在"));
    QJsonObject &area = service.area(kArea);
    // A missing next_id reads as 1 and a smaller one is raised to 1, because id 0 marks guest
    // sessions and signedInAdmin accepts positive ids alone.
    const qint64 id = std::max<qint64>(area.value(kNextId).toInteger(1), 1);
    // Advanced before hashing, so an id taken by an attempt that fails is skipped rather than
    // given out again. The new value is saved by storeAdmins.
    area.insert(kNextId, id + 1);
    QJsonObject record{{QStringLiteral("id"), id},
                       {QStringLiteral("username"), username},
                       {QStringLiteral("email"), form.text(QStringLiteral("email"))}};
    if (!setPassword(record, password, state))
        return refused(QStringLiteral("密码保存失败"));
    list.append(record);
    storeAdmins(service, list);
    // The guest sessions have served their purpose, the caller's own included; from now on auth
    // answers their tokens with status 0 and the new user has to sign in.
    if (first)
        closeSessions(service, state, [](const Session &session) { return session.adminId == 0; });
    return okReply({{QStringLiteral("id"), id}});
}

QByteArray search(StandinService &service, AdminState &state, const FormData &form)
{
    const Session *session = findSession(state, form.text(kAccessToken));
    // Stays empty without a matching session. The rows then carry an empty password, as they do
    // when the sealed copy cannot be opened; the rest of each row is still listed.
    const QString sessionKey = session ? session->sessionKey : QString();
    QJsonArray rows;
    for (const QJsonValue &value : admins(service)) {
        const QJsonObject record = value.toObject();
        QJsonObject row = publicAdmin(record);
        // The user dialog shows the password: it travels enciphered with the caller's session key.
        const auto password = state.seal.open(record.value(kSealed).toString());
        row.insert(QStringLiteral("password"), password && !sessionKey.isEmpty()
                                                   ? ClientCipher::encipher(*password, sessionKey)
                                                   : QString());
        rows.append(row);
    }
    return okReply({{QStringLiteral("admin_list"), rows}});
}

QByteArray update(StandinService &service, AdminState &state, const FormData &form)
{
    // A missing or unreadable id becomes 0 and is refused below like an unknown one.
    const qint64 id = form.integer(QStringLiteral("admin_id"));
    const QString username = form.text(QStringLiteral("username"));
    const QString password = form.text(QStringLiteral("password"));
    QJsonArray list = admins(service);
    const qsizetype index = indexById(list, id);
    if (id <= 0 || index < 0)
        return refused(QStringLiteral("用户不存在"));
    if (username.isEmpty())
        return refused(QStringLiteral("请输入用户名"));
    if (password.isEmpty())
        return refused(QStringLiteral("请输入密码"));
    const qsizetype named = indexByName(list, username);
    // The user may keep the present name, where named equals index; a name held by another entry
    // is refused, which keeps names unique for indexByName.
    if (named >= 0 && named != index)
        return refused(QStringLiteral("用户名已存在"));
    QJsonObject record = list.at(index).toObject();
    // The form carries the password even when only other fields were edited. If it matches the
    // stored hash, the hash, the sealed copy and the sessions stay as they are, so changing an
    // e-mail address signs nobody out.
    const bool passwordChanged = !PasswordHash::verify(password, record.value(kHash).toString());
    if (passwordChanged && !setPassword(record, password, state))
        return refused(QStringLiteral("密码保存失败"));
    record.insert(QStringLiteral("username"), username);
    // Overwritten in any case: a form without this field empties the stored address.
    record.insert(QStringLiteral("email"), form.text(QStringLiteral("email")));
    list.replace(index, record);
    storeAdmins(service, list);
    if (passwordChanged) {
        // The user's other sessions end; the caller's own stays.
        const QString caller = form.text(kAccessToken);
        // If the caller is a different user, no session of the edited user has the caller's token
        // and all of them end.
        closeSessions(service, state, [id, &caller](const Session &session) {
            return session.adminId == id && session.token != caller;
        });
    }
    return okReply();
}

} // namespace

// Connects this area to a service. Each closure that needs the state holds a shared pointer to it,
// so it lives as long as the service keeps one of them. Seeding precedes loading because it
// creates the token list in a new area.
void registerAdminArea(StandinService &service)
{
    const State state = std::make_shared<AdminState>(service.seal());
    seed(service, *state);
    loadSessions(service, *state);
    // Gives the service the session key that belongs to a token, looked up anew at each call; an
    // unknown or closed token gives the empty text.
    service.sessionKeyForToken = [state](const QString &token) {
        const Session *session = findSession(*state, token);
        return session ? session->sessionKey : QString();
    };

    service.registerSessionMethod(
        QStringLiteral("admin.auth"),
        [state](StandinService &s, const FormData &form) { return auth(s, *state, form); });
    service.registerSessionMethod(
        QStringLiteral("admin.login"),
        [state](StandinService &s, const FormData &form) { return login(s, *state, form); });
    service.registerSessionMethod(
        QStringLiteral("admin.get"),
        [state](StandinService &s, const FormData &form) { return getAdmin(s, *state, form); });
    service.registerSessionMethod(
        QStringLiteral("captcha.forget.send"),
        [state](StandinService &s, const FormData &form) { return sendForgetCode(s, *state, form); });
    service.registerSessionMethod(
        QStringLiteral("admin.forget"),
        [state](StandinService &s, const FormData &form) { return forget(s, *state, form); });
    // A session method while no administrator exists; afterwards it checks the token itself.
    service.registerSessionMethod(
        QStringLiteral("admin.add"),
        [state](StandinService &s, const FormData &form) { return add(s, *state, form); });
    // The answer is the same for every caller, so this closure needs no state.
    service.registerMethod(QStringLiteral("admin.role.get"), [](StandinService &, const FormData &) {
        return okReply({{QStringLiteral("role"), QJsonObject{{QStringLiteral("opened"), true}}}});
    });
    service.registerMethod(QStringLiteral("admin.search"), [state](StandinService &s, const FormData &form) {
        return search(s, *state, form);
    });
    service.registerMethod(QStringLiteral("admin.update"), [state](StandinService &s, const FormData &form) {
        return update(s, *state, form);
    });
}

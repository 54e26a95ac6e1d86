/*
 * Dispatches the client's calls to registered handlers and keeps the areas they work on in memory,
 * backed by one JSON file per area. A call passes the session and token checks, its handler
 * changes areas and marks them, and the marked areas are queued to the writer before the reply is
 * returned. Sealed fields are opened when an area is loaded and sealed again only in the copy that
 * goes to the file. Beside the calls, a single-shot timer runs the clock steps that are due;
 * marking an area also makes the steps that watch it due at once. Running steps and answering
 * calls share the same set of changed areas.
 */
#include "standin_service.h"

#include "area_records.h"
#include "area_writer.h"
#include "core/reply_json.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {
const QString kRecords = QStringLiteral("records");
// The shortest wait between two runs of a step, so a step that answers a moment already past
// cannot keep the thread busy.
constexpr qint64 kClockMinWaitMs = 10;
// Keeps the wait within the int the timer takes. A step due in two hours is reached by a first run
// after one hour that finds nothing due and arms the timer again.
constexpr qint64 kClockMaxWaitMs = 3600 * 1000;

QString areaPath(const QString &folder, const QString &name)
{
    return QDir(folder).filePath(name + QStringLiteral(".json"));
}

using FieldChange = std::function<QJsonValue(const QJsonValue &)>;

// The value with change applied to every field the path names below it.
QJsonValue changeFields(const QJsonValue &value, const QStringList &path, qsizetype depth, const FieldChange &change)
{
    if (depth == path.size())
        return change(value);
    const QString &key = path.at(depth);
    const bool every = key == u"*";
    if (value.isArray() && every) {
        QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            array.replace(i, changeFields(array.at(i), path, depth + 1, change));
        return array;
    }
    if (!value.isObject())
        return value;
    QJsonObject object = value.toObject();
    if (every) {
        for (auto it = object.begin(); it != object.end(); ++it)
            *it = changeFields(*it, path, depth + 1, change);
    } else if (const auto it = object.find(key); it != object.end()) {
        *it = changeFields(*it, path, depth + 1, change);
    }
    return object;
}

QJsonObject changeFields(const QJsonObject &area, const QList<QStringList> &paths, const FieldChange &change)
{
    // Each path works on the result of the one before, so the changes of all paths add up in one
    // copy while the caller's area stays as it was.
    QJsonValue changed(area);
    for (const QStringList &path : paths)
        changed = changeFields(changed, path, 0, change);
    return changed.toObject();
}

// The area as the service holds it: the named fields open. A field that is not sealed stays as it
// is; one that no longer opens (sealed under a key that is gone) reads as empty.
QJsonObject openFields(const StandinSeal &seal, const QJsonObject &area, const QList<QStringList> &paths)
{
    return changeFields(area, paths, [&seal](const QJsonValue &field) {
        // toString gives an empty text for numbers, lists and objects, so those count as not
        // sealed and pass through.
        if (!StandinSeal::isSealed(field.toString()))
            return field;
        return QJsonValue(seal.open(field.toString()).value_or(QString()));
    });
}

// The area as its file holds it: every named text field sealed. A secret that cannot be sealed
// (the key file is unreadable) is left out of the file rather than written in the clear; the
// records in memory keep it.
QJsonObject sealFields(const StandinSeal &seal, const QJsonObject &area, const QList<QStringList> &paths)
{
    return changeFields(area, paths, [&seal](const QJsonValue &field) {
        // An empty secret stays empty in the file, so it does not need the key at all.
        if (!field.isString() || field.toString().isEmpty())
            return field;
        return QJsonValue(seal.seal(field.toString()));
    });
}
} // namespace

StandinService::StandinService(const QString &dataFolder, QObject *parent)
    : QObject(parent), m_dataFolder(dataFolder), m_seal(dataFolder), m_server(new ApiServer(this)),
      m_clock(new QTimer(this)),
      m_writer(std::make_unique<AreaWriter>())
{
    // Each firing has to be armed anew, which runClock does at its end, because the wait differs
    // from run to run.
    m_clock->setSingleShot(true);
    m_clock->setTimerType(Qt::PreciseTimer);
    connect(m_clock, &QTimer::timeout, this, &StandinService::runClock);
    // The records hold the users and their sessions: only the service's user may read them.
    makeOwnFolder(m_dataFolder);
    m_server->setAdmission([this](const QHash<QByteArray, QByteArray> &headers) { return isOwnClient(headers); });
    m_server->setCallHandler([this](const ApiCall &call) { onCall(call); });
    // The list is read at the time of each request, so handlers added after this point take part
    // too. They are asked in the order added, and the first to return true ends the search.
    m_server->setFileHandler([this](const HttpExchangePtr &exchange) {
        for (const ApiServer::FileHandler &handler : std::as_const(m_fileHandlers)) {
            if (handler(exchange))
                return true;
        }
        return false;
    });

    registerSessionMethod(QStringLiteral("api.pid.get"), [](StandinService &, const FormData &) {
        return okReply({{QStringLiteral("pid"), QCoreApplication::applicationPid()}});
    });
    registerSessionMethod(QStringLiteral("api.init"), [](StandinService &service, const FormData &) {
        // Until this has run, answer refuses every method that is not a session method with code
        // 17.
        service.m_sessionStarted = true;
        return okReply({{QStringLiteral("config"), defaultConfig()}});
    });
    registerSessionMethod(QStringLiteral("api.exit"), [](StandinService &service, const FormData &) {
        // Stop once the answer has gone out.
        QTimer::singleShot(100, &service, &StandinService::exitRequested);
        return okReply();
    });
    registerAllAreas(*this);
    // The first run finds the work that an earlier run of the service left going.
    armClock();
}

void StandinService::addSealedFields(const QString &area, const QList<QStringList> &paths)
{
    // Calls for the same area add up. Only the new paths are opened below, since the earlier ones
    // were opened when they were named or when the area was loaded.
    m_sealedFields[area].append(paths);
    // An area read before its fields were named is opened now.
    if (const auto it = m_areas.find(area); it != m_areas.end())
        *it = openFields(m_seal, *it, paths);
}

bool StandinService::isOwnClient(const QHash<QByteArray, QByteArray> &headers) const
{
    // A web page open in the person's browser sends its Origin, or, through a name it rebinds to
    // this machine, a Host of its own; the client sends neither.
    if (headers.contains("origin"))
        return false;
    const QByteArray host = headers.value("host").toLower();
    const QByteArray port = ':' + QByteArray::number(this->port());
    return host == "127.0.0.1" + port || host == "localhost" + port;
}

void StandinService::addFileHandler(ApiServer::FileHandler handler)
{
    m_fileHandlers.append(std::move(handler));
}

// The hooks come first because they may still write into areas. After that each loaded area is
// saved, marked or not, and saveArea waits for the file, so the writer is not destroyed with these
// writes pending.
StandinService::~StandinService()
{
    for (const auto &hook : std::as_const(m_shutdownHooks))
        hook();
    for (auto it = m_areas.constBegin(); it != m_areas.constEnd(); ++it)
        saveArea(it.key());
}

// Blocks the calling thread, trying about every 100 ms. The deadline is looked at only after a
// failed try, so a retryMs of 0 still makes one attempt.
bool StandinService::listen(quint16 port, int retryMs)
{
    QDeadlineTimer deadline(retryMs);
    while (!m_server->listen(port)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
    return true;
}

void StandinService::registerSessionMethod(const QString &method, Handler handler)
{
    m_methods.insert(method, Entry{std::move(handler), false});
}

void StandinService::registerMethod(const QString &method, Handler handler)
{
    // Registering a name again replaces its earlier entry, including its delay and its need for a
    // token.
    m_methods.insert(method, Entry{std::move(handler), true});
}

void StandinService::registerDelayedMethod(const QString &method, std::function<int(const FormData &)> delay,
                                           Handler handler)
{
    m_methods.insert(method, Entry{std::move(handler), true, std::move(delay)});
}

// A file that is missing or holds no JSON object gives an empty area, which is kept like a loaded
// one, so the file is not read again. The reference points into a hash: do not hold it across a
// call that may load another area, since an insertion can move the entries.
QJsonObject &StandinService::area(const QString &name)
{
    auto it = m_areas.find(name);
    if (it == m_areas.end()) {
        QJsonObject records;
        QFile file(areaPath(m_dataFolder, name));
        if (file.open(QIODevice::ReadOnly)) {
            const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
            if (document.isObject())
                records = document.object();
        }
        if (const auto sealed = m_sealedFields.constFind(name); sealed != m_sealedFields.constEnd()) {
            records = openFields(m_seal, records, *sealed);
        }
        it = m_areas.insert(name, records);
    }
    return *it;
}

bool StandinService::hasArea(const QString &name) const
{
    // Looks at the memory and the disk without loading, so asking does not make the area a used
    // one.
    return m_areas.contains(name) || QFile::exists(areaPath(m_dataFolder, name));
}

// Once the set exists, its list is the one that counts: writeArea puts it over the area's own
// "records", so changes made directly to that array would be lost. The set is held by pointer, so
// the reference stays good when other sets are added.
AreaRecordSet &StandinService::recordSet(const QString &name)
{
    auto it = m_recordSets.find(name);
    if (it == m_recordSets.end()) {
        auto set = std::make_unique<AreaRecordSet>(area(name).value(kRecords).toArray());
        it = m_recordSets.emplace(name, std::move(set)).first;
    }
    return *it->second;
}

void StandinService::markChanged(const QString &name)
{
    m_changed.insert(name);
    wakeClock(name);
}

void StandinService::saveChanged()
{
    // The set is emptied before the loop because writeArea removes names from it, which would
    // disturb a loop over the member itself.
    const QSet<QString> changed = std::exchange(m_changed, {});
    for (const QString &name : changed)
        writeArea(name);
}

void StandinService::setOnFileWritten(std::function<void()> onWritten)
{
    m_writer->setOnWritten(std::move(onWritten));
}

void StandinService::saveArea(const QString &name)
{
    if (writeArea(name))
        m_writer->waitFor(areaPath(m_dataFolder, name));
}

bool StandinService::writeArea(const QString &name)
{
    const auto it = m_areas.find(name);
    if (it == m_areas.end())
        return false;
    // A direct save also settles a pending mark, so the area is not written a second time when the
    // request ends.
    m_changed.remove(name);
    if (const auto set = m_recordSets.find(name); set != m_recordSets.end())
        it->insert(kRecords, set->second->records());
    // Writes by the clock or at shutdown belong to no request and are not logged; during a request
    // the last entry is the one being answered.
    if (m_answering && !m_log.isEmpty())
        m_log.last().writtenAreas.append(name);
    const auto sealed = m_sealedFields.constFind(name);
    m_writer->write(areaPath(m_dataFolder, name),
                    sealed == m_sealedFields.constEnd() ? *it : sealFields(m_seal, *it, *sealed));
    return true;
}

QJsonObject StandinService::defaultConfig()
{
    return QJsonObject{
        {QStringLiteral("site_url"), QStringLiteral("https://brivello.example.com")},
        {QStringLiteral("open_article"), true},
        {QStringLiteral("open_product"), true},
        {QStringLiteral("open_user_api"), false},
        {QStringLiteral("logo"), QString()},
        {QStringLiteral("show_version"), true},
        {QStringLiteral("auto_upgrade"), false},
    };
}

bool StandinService::makeOwnFolder(const QString &path)
{
    QStringList missing;
    // Climbs until a folder exists, putting each missing one in front so that parents are made
    // first: with only /a present, /a/b/c gives /a/b and then /a/b/c. The root is its own parent,
    // which ends the climb there.
    for (QString folder = QDir::cleanPath(QDir(path).absolutePath()); !QFileInfo::exists(folder);) {
        missing.prepend(folder);
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            break;
        folder = parent;
    }
    constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    for (const QString &folder : std::as_const(missing)) {
        // A failed mkdir is accepted when the folder is there all the same, for instance because
        // another process made it in between.
        if (!QDir().mkdir(folder, ownerOnly) && !QFileInfo(folder).isDir())
            return false;
    }
    if (!QFileInfo(path).isDir())
        return false;
    QFile::setPermissions(path, ownerOnly);
    return true;
}

QString StandinService::defaultDataFolder()
{
    const QString override = qEnvironmentVariable("BRIVELLO_STANDIN_DIR");
    if (!override.isEmpty())
        return override;
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(QStringLiteral("brivello-standin"));
}

void StandinService::onCall(const ApiCall &call)
{
    // A method whose work takes a while answers later, unless the client has gone meanwhile.
    const auto it = m_methods.constFind(call.form.method());
    // Before the session has started there is no delay, so the refusal goes out at once.
    if (it != m_methods.constEnd() && it->delay && m_sessionStarted) {
        // The handler runs when the delay ends, not when the call arrives, and does not run at all
        // if the client has gone. The call is captured by value because the reference ends with
        // this method; with the service as context, the timer is dropped if the service is
        // destroyed first.
        QTimer::singleShot(it->delay(call.form), this, [this, call] {
            if (call.exchange->isOpen())
                call.exchange->respondJson(answer(call.form));
        });
        return;
    }
    call.exchange->respondJson(answer(call.form));
}

QByteArray StandinService::answer(const FormData &form)
{
    const QString method = form.method();
    // Room is made before the new entry is added, so the log stays within its limit. Refused
    // requests are logged as well.
    if (m_log.size() >= requestLogLimit)
        m_log.removeFirst();
    m_log.append(LoggedCall{method, form.names()});

    const auto it = m_methods.constFind(method);
    const bool isSessionMethod = it != m_methods.constEnd() && !it->needsToken;
    // This test comes before the one for unknown methods, so a name nobody registered gets 17
    // before api.init and -1 after it.
    if (!m_sessionStarted && !isSessionMethod)
        return replyJson(17, QStringLiteral("会话未初始化"), {{QStringLiteral("data"), QJsonObject()}});
    if (it == m_methods.constEnd())
        return replyJson(-1, QStringLiteral("不支持的方法：") + method);
    if (it->needsToken && requireTokens && !m_tokens.contains(form.text(QStringLiteral("access_token"))))
        return replyJson(-2, QStringLiteral("登录已失效，请重新登录"));
    // Set anew for each request that reaches a handler, so no key carries over from the caller
    // before.
    sessionKey = sessionKeyForToken ? sessionKeyForToken(form.text(QStringLiteral("access_token"))) : QString();
    m_answering = true;
    QByteArray reply = it->handler(*this, form);
    // Has to run while m_answering is still true, or the areas written here would be missing from
    // the log entry.
    saveChanged();
    m_answering = false;
    if (onAnswered)
        onAnswered(form, reply);
    return reply;
}

// A new step starts with dueAt 0, so it is due at once and the timer is armed without a wait.
void StandinService::addClockStep(const QStringList &watched, ClockStep step)
{
    m_clockSteps.push_back(ClockEntry{watched, std::move(step)});
    armClock();
}

void StandinService::wakeClock(const QString &area)
{
    bool woken = false;
    for (qsizetype i = 0; i < qsizetype(m_clockSteps.size()); ++i) {
        // A step's own changes do not wake it again.
        if (i != m_runningStep && m_clockSteps[std::size_t(i)].watched.contains(area)) {
            // Zero lies in the past, so the step runs at the next chance. If step 1 is running and
            // wakes steps 0 and 2, step 2 still runs in the same pass and step 0 in the next one.
            m_clockSteps[std::size_t(i)].dueAt = 0;
            woken = true;
        }
    }
    if (woken)
        armClock();
}

void StandinService::armClock()
{
    if (m_runningStep >= 0)
        return; // armed when the run ends
    qint64 next = clockIdle;
    for (const ClockEntry &entry : m_clockSteps)
        next = std::min(next, entry.dueAt);
    if (next == clockIdle) {
        m_clock->stop();
        return;
    }
    // A moment already past gives a wait of 0 instead of a negative one.
    const qint64 wait = std::clamp<qint64>(next - QDateTime::currentMSecsSinceEpoch(), 0, kClockMaxWaitMs);
    // A timer that fires no later than needed is left alone; if it fires too early, runClock finds
    // nothing due and arms it again.
    if (m_clock->isActive() && m_clock->remainingTime() <= wait)
        return;
    m_clock->start(int(wait));
}

void StandinService::runClock()
{
    // Read once, so all steps of a pass work with the same moment however long the earlier ones
    // take.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (qsizetype i = 0; i < qsizetype(m_clockSteps.size()); ++i) {
        if (m_clockSteps[std::size_t(i)].dueAt > now)
            continue;
        // An area never used has nothing going, and is left to seed itself when it is.
        const QStringList &watched = m_clockSteps[std::size_t(i)].watched;
        if (std::none_of(watched.cbegin(), watched.cend(),
                         [this](const QString &area) { return AreaRecords::inUse(*this, area); })) {
            // Idle steps are not polled: marking one of the watched areas sets dueAt back to 0
            // through wakeClock.
            m_clockSteps[std::size_t(i)].dueAt = clockIdle;
            continue;
        }
        m_runningStep = i;
        m_clockSteps[std::size_t(i)].dueAt = clockIdle;
        const qint64 next = m_clockSteps[std::size_t(i)].step(*this, now);
        ClockEntry &entry = m_clockSteps[std::size_t(i)];
        // With now at 1000, an answer of 900 becomes 1010 while 5000 stays as it is; clockIdle is
        // passed on untouched.
        entry.dueAt = std::min(entry.dueAt, next == clockIdle ? clockIdle : std::max(next, now + kClockMinWaitMs));
    }
    // Must be reset before armClock, which does nothing while a step counts as running. Saving
    // after the loop writes an area once even if several steps of the pass changed it.
    m_runningStep = -1;
    saveChanged();
    armClock();
}

/*
 * Names the back-end's files, finds the asset folder and looks up or ends a process by its id.
 * Windows works through process handles that are closed again after use; elsewhere /proc and
 * signals serve.
 */
#include "base/process_control.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace ProcessControl {

QString backendLibraryFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("brxcore.dll");
#else
    return QStringLiteral("libbrxcore.so");
#endif
}

QString backendExecutableFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("brvhost.exe");
#else
    return QStringLiteral("brvhost");
#endif
}

QString assetFolder()
{
    // A variable set to an empty text counts as unset.
    const QString override = qEnvironmentVariable("BRIVELLO_ASSET_DIR");
    if (!override.isEmpty())
        return override;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"));
}

qint64 currentProcessId()
{
    return QCoreApplication::applicationPid();
}

QString executableFileName(qint64 pid)
{
    if (pid <= 0)
        return {};
#ifdef Q_OS_WIN
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process)
        return {};
    wchar_t path[MAX_PATH * 4];
    // Goes in as the buffer's capacity in characters and comes back as the length of the path.
    DWORD size = DWORD(std::size(path));
    const bool ok = QueryFullProcessImageNameW(process, 0, path, &size);
    CloseHandle(process);
    return ok ? QFileInfo(QString::fromWCharArray(path, int(size))).fileName() : QString();
#else
    // The link leads to the running binary; its target is empty when the process is gone or the
    // link cannot be read.
    const QFileInfo link(QStringLiteral("/proc/%1/exe").arg(pid));
    const QString target = link.symLinkTarget();
    if (target.isEmpty())
        return {};
    QString name = QFileInfo(target).fileName();
    // A replaced binary reads "name (deleted)".
    name.remove(QStringLiteral(" (deleted)"));
    return name;
#endif
}

bool terminate(qint64 pid)
{
    // kill() takes zero and negative ids as process groups, and -1 as every process it may signal,
    // so these must not reach it.
    if (pid <= 0)
        return false;
#ifdef Q_OS_WIN
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(pid));
    if (!process)
        return false;
    const bool ok = TerminateProcess(process, 1);
    CloseHandle(process);
    return ok;
#else
    // Success means that the signal was sent, not that the process has ended.
    return ::kill(pid_t(pid), SIGTERM) == 0;
#endif
}

} // namespace ProcessControl

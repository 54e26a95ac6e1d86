#pragma once

#include <QString>

// The few process and library calls the back-end start needs, with one form per platform.
namespace ProcessControl {

// File names of the back-end in the asset folder.
QString backendLibraryFileName();    // brxcore.dll, libbrxcore.so
QString backendExecutableFileName(); // brvhost.exe, brvhost

// The folder "data" beside the running executable, or the folder BRIVELLO_ASSET_DIR names.
QString assetFolder();

qint64 currentProcessId();
// The file name (without folder) of the executable a process runs, or empty when unknown.
QString executableFileName(qint64 pid);
// Sends the termination request (SIGTERM; TerminateProcess on Windows).
bool terminate(qint64 pid);

} // namespace ProcessControl

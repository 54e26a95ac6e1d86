// A stand-in for the back-end library in the start-up test: its start() notes whether the
// stale back-end it was told about (BRIVELLO_PROBE_STALE_PID) had already been sent the
// termination, that is, whether that process ends within a few seconds of the call.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

// The state letter of /proc/<pid>/stat ('Z' for an ended child not yet reaped), or 0 when the
// process is gone.
char processState(const std::string &pid)
{
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return 0;
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

} // namespace

extern "C" __attribute__((visibility("default"))) void start()
{
    const char *pid = std::getenv("BRIVELLO_PROBE_STALE_PID");
    std::string seen = "running";
    if (pid) {
        for (int i = 0; i < 100; ++i) {
            const char state = processState(pid);
            if (state == 0 || state == 'Z' || state == 'X') {
                seen = "ended";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    setenv("BRIVELLO_PROBE_START_SAW", seen.c_str(), 1);
}

/*
 * Finds the processes below this one through the parent links in /proc, asks them to end with
 * SIGTERM, and polls every 20 ms until they are gone or the grace runs out; then it sends SIGKILL.
 * The tree is read again before the kill to catch late starters. The first list is kept as well,
 * because a process whose parent has died gets a new parent and may no longer show up below us.
 */
#include "system/childprocesses.h"

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

namespace {

struct ProcessInfo
{
    pid_t parent = 0;
    char state = '?';
};

// The parent and the state of a process from /proc/<pid>/stat; the name
// field may hold blanks and brackets, so read after the last ')'.
bool readProcess(pid_t pid, ProcessInfo& info)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    FILE* f = std::fopen(path, "re");
    if (!f)
        return false;
    char buf[1024];
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = '\0';
    const char* close = std::strrchr(buf, ')');
    int parent = 0;
    char state = '?';
    // For "12 (a) b) S 7" the scan starts after the second bracket and gives state S and parent 7.
    if (!close || std::sscanf(close + 1, " %c %d", &state, &parent) != 2)
        return false;
    info = {pid_t(parent), state};
    return true;
}

std::vector<pid_t> descendantsOf(pid_t top)
{
    std::map<pid_t, pid_t> parentOf;
    if (DIR* proc = opendir("/proc")) {
        while (dirent* e = readdir(proc)) {
            char* end = nullptr;
            const long pid = std::strtol(e->d_name, &end, 10);
            ProcessInfo info;
            if (pid > 0 && end && *end == '\0' && readProcess(pid_t(pid), info))
                parentOf[pid_t(pid)] = info.parent;
        }
        closedir(proc);
    }
    std::vector<pid_t> found;
    for (const auto& [pid, parent] : parentOf) {
        // Up the chain; a chain that loops or leaves the map ends the walk.
        pid_t p = parent;
        // The walk stops at pid 1 or below. The step limit is needed because the entries are read
        // at different moments and need not form a proper tree.
        for (size_t steps = 0; p > 1 && steps < parentOf.size(); ++steps) {
            if (p == top) {
                found.push_back(pid);
                break;
            }
            const auto up = parentOf.find(p);
            if (up == parentOf.end())
                break;
            p = up->second;
        }
    }
    return found;
}

bool isGone(pid_t pid)
{
    ProcessInfo info;
    // A zombie has already ended and only waits for its parent to collect it. Below a child of
    // ours that parent is not us, so waiting for the entry to vanish could use up the whole grace.
    return !readProcess(pid, info) || info.state == 'Z' || info.state == 'X';
}

void reapChildren()
{
    // WNOHANG keeps this from blocking: 0 means the remaining children still run, -1 that there
    // are none.
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

} // namespace

void endChildProcesses(std::chrono::milliseconds grace)
{
    const pid_t self = getpid();
    std::vector<pid_t> children = descendantsOf(self);
    if (children.empty())
        return;
    for (pid_t p : children)
        kill(p, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + grace;
    for (;;) {
        reapChildren();
        bool allGone = true;
        for (pid_t p : children)
            allGone = allGone && isGone(p);
        if (allGone)
            return;
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // What did not go when asked, and whatever was started meanwhile.
    for (pid_t p : descendantsOf(self))
        kill(p, SIGKILL);
    for (pid_t p : children)
        kill(p, SIGKILL);
    reapChildren();
}

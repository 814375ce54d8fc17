#pragma once

// A pseudo-terminal of the test's own, and programs that hold its ends, for
// tests that look at what holds a port on the live system.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace rv47::test {

/// A fresh pseudo-terminal: its master (closed on exec) and its slave's path.
struct PseudoTerminal {
    int master = -1;
    std::string slave;

    PseudoTerminal() {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master >= 0 && (grantpt(master) != 0 || unlockpt(master) != 0)) {
            close(master);
            master = -1;
        }
        if (master >= 0)
            slave = ptsname(master);
    }
    ~PseudoTerminal() {
        if (master >= 0)
            close(master);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;
};

/// `sleep 600` holding our open files as its descriptors ({child fd, ours});
/// 0 when it could not be started. glibc returns once the child has set up
/// its descriptors and started the program, so it holds them from then on.
inline pid_t spawnSleeper(const std::vector<std::pair<int, int>>& fds) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const auto& [childFd, ours] : fds)
        posix_spawn_file_actions_adddup2(&actions, ours, childFd);
    char sleepName[] = "sleep";
    char seconds[] = "600";
    char* argv[] = {sleepName, seconds, nullptr};
    pid_t child = 0;
    const int rc = posix_spawnp(&child, "sleep", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? child : 0;
}

/// Ends a child this test started, and waits for it.
inline void stopChild(pid_t child) {
    if (child > 0) {
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
    }
}

/// A holder of the slave end and nothing else; stopped at destruction.
struct SlaveHolder {
    pid_t pid = 0;
    explicit SlaveHolder(const std::string& slave) {
        const int fd = open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0) {
            pid = spawnSleeper({{0, fd}});
            close(fd);
        }
    }
    ~SlaveHolder() { stopChild(pid); }
    SlaveHolder(const SlaveHolder&) = delete;
    SlaveHolder& operator=(const SlaveHolder&) = delete;
};

} // namespace rv47::test

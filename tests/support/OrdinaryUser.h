#ifndef ORDINARYUSER_H
#define ORDINARYUSER_H

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ScratchDir.h"

// What an ordinary user may do, tested from a process that may be root: the
// user nobody (nogroup) when root, else the user running the tests.
const uid_t kNobody = 65534;
const gid_t kNogroup = 65534;

// Makes this process (a child forked for the purpose) nobody when it runs as
// root; false when that fails.
inline bool BecomeOrdinaryUser() {
    return ::geteuid() != 0 ||
           (::setgroups(0, nullptr) == 0 && ::setgid(kNogroup) == 0 && ::setuid(kNobody) == 0);
}

// Makes this process (a child forked by root for the purpose) user uid of
// group gid, its only supplementary group too, keeping root as the saved ids
// so that a step of the test may take root back (seteuid(0)); false when
// that fails.
inline bool BecomeUserKeepingRoot(uid_t uid, gid_t gid) {
    return ::setgroups(1, &gid) == 0 && ::setresgid(gid, gid, 0) == 0 &&
           ::setresuid(uid, uid, 0) == 0;
}

// Writes text to a file of /proc in the one write its id maps take.
inline bool WriteProcFile(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    const bool written =
        fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0) {
        ::close(fd);
    }
    return written;
}

// Empty when root can give files to each of the users and groups, and so
// become them; else why not, for a test that needs them to skip: root in a
// user namespace has only the ids the namespace maps (chown and setuid fail
// with EINVAL). Another user changes no ids: always empty.
inline std::string UnusableIds(const std::vector<uid_t>& uids, const std::vector<gid_t>& gids) {
    if (::geteuid() != 0) {
        return "";
    }
    const ScratchDir dir;
    const std::string probe = dir.Write("probe", "");
    for (const uid_t uid : uids) {
        if (::chown(probe.c_str(), uid, static_cast<gid_t>(-1)) != 0) {
            return "user " + std::to_string(uid) + " cannot be used here: " + std::strerror(errno);
        }
    }
    for (const gid_t gid : gids) {
        if (::chown(probe.c_str(), static_cast<uid_t>(-1), gid) != 0) {
            return "group " + std::to_string(gid) + " cannot be used here: " + std::strerror(errno);
        }
    }
    return "";
}

// Skips the calling test when the users and groups (braced lists, as for
// UnusableIds) cannot be used.
#define QUORVEL_SKIP_WITHOUT_IDS(...)                                      \
    do {                                                                   \
        const std::string quorvelUnusable = UnusableIds(__VA_ARGS__);      \
        if (!quorvelUnusable.empty()) GTEST_SKIP() << quorvelUnusable;     \
    } while (0)

// Gives dir to the ordinary user, so that it may create files there.
inline bool GiveToOrdinaryUser(const std::string& dir) {
    return ::geteuid() != 0 || ::chown(dir.c_str(), kNobody, kNogroup) == 0;
}

// Runs body in a forked child that first calls become; body returns 0, or a
// code saying which of its checks failed. The child's exit status: that
// code, 100 when become failed, -1 when it did not exit.
inline int RunInChild(const std::function<bool()>& become, const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(become() ? body() : 100);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// Starts a forked child that runs body, which calls the function it is given
// once ready: that tells the parent, then waits at most ten seconds to be
// ended, body's objects still alive. The child's pid, -1 when none started;
// ready tells whether body got that far (its exit status is 1 when body
// returned first).
inline pid_t StartWaitingChild(const std::function<void(const std::function<void()>&)>& body,
                               bool& ready) {
    int channel[2];
    ready = false;
    if (::pipe(channel) != 0) {
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(channel[0]);
        body([&] {
            if (::write(channel[1], "r", 1) != 1) {
                ::_exit(2);
            }
            // Never outlive a parent that failed.
            for (int i = 0; i < 100; ++i) {
                ::usleep(100000);
            }
            ::_exit(3);
        });
        ::_exit(1);
    }
    ::close(channel[1]);
    char byte = 0;
    ready = pid > 0 && ::read(channel[0], &byte, 1) == 1;
    ::close(channel[0]);
    return pid;
}

// Runs body in a forked child as the ordinary user (RunInChild).
inline int RunAsOrdinaryUser(const std::function<int()>& body) {
    return RunInChild(BecomeOrdinaryUser, body);
}

// Runs body in a forked child as user uid of primary group gid and the
// supplementary groups given; only root can.
inline int RunAsUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups,
                     const std::function<int()>& body) {
    return RunInChild(
        [&] {
            return ::setgroups(groups.size(), groups.data()) == 0 && ::setgid(gid) == 0 &&
                   ::setuid(uid) == 0;
        },
        body);
}

// Runs body in a forked child as user uid of group gid that may take root
// back (BecomeUserKeepingRoot); only root can.
inline int RunAsUserKeepingRoot(uid_t uid, gid_t gid, const std::function<int()>& body) {
    return RunInChild([&] { return BecomeUserKeepingRoot(uid, gid); }, body);
}

#endif

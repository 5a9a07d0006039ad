#ifndef DESCRIPTORLIMIT_H
#define DESCRIPTORLIMIT_H

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

// The descriptors a process (a child forked for the purpose) has left: its
// lowest free one, and a limit of open files that leaves it only a few.

// The lowest descriptor not open; -1 when none can be opened.
inline int LowestFreeDescriptor() {
    const int lowest = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (lowest >= 0) {
        ::close(lowest);
    }
    return lowest;
}

// Lowers this process's soft limit of open files to its lowest free
// descriptor + room, which is all the output layer then has; false when it
// cannot be done.
inline bool LimitOpenFiles(rlim_t room) {
    const int lowest = LowestFreeDescriptor();
    rlimit limit;
    if (lowest < 0 || ::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return false;
    }
    limit.rlim_cur = static_cast<rlim_t>(lowest) + room;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

inline bool UnlimitOpenFiles() {
    rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return false;
    }
    limit.rlim_cur = limit.rlim_max;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

// The descriptors the sanitizers' own checks may hold besides the
// program's: the pipe through which they test memory (a member's dynamic
// type).
#if defined(__SANITIZE_ADDRESS__)
const rlim_t kSanitizerDescriptors = 2;
#else
const rlim_t kSanitizerDescriptors = 0;
#endif

#endif

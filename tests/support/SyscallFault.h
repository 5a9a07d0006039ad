#ifndef SYSCALLFAULT_H
#define SYSCALLFAULT_H

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <functional>
#include <future>
#include <initializer_list>
#include <thread>
#include <vector>

#if defined(__x86_64__)
const unsigned kSyscallArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
const unsigned kSyscallArch = AUDIT_ARCH_AARCH64;
#else
const unsigned kSyscallArch = 0;  // unknown here: the filter is refused
#endif

// Makes every later call of the given system calls in this process (a child
// forked for the purpose: it cannot be undone) fail with error, as a faulty
// disk or a kernel rule would make them fail; false when the kernel refuses
// the filter.
inline bool FailSyscalls(std::initializer_list<long> calls, int error) {
    if (kSyscallArch == 0) {
        return false;
    }
    std::vector<sock_filter> program;
    program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kSyscallArch, 1, 0));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    for (long call : calls) {
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(call), 0, 1));
        program.push_back(BPF_STMT(BPF_RET | BPF_K,
                                   SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog filter = {static_cast<unsigned short>(program.size()), program.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

// Every later call of the system call whose argument number argument
// (counted from 0) passes test against value (BPF_JEQ: is value; BPF_JSET:
// has one of its bits) fails with error; other calls run. Only the
// argument's low 32 bits are looked at (the hosts here are little-endian):
// descriptors, commands, requests and open flags are 32 bits wide.
inline bool FailSyscallWhenArgumentMatches(long call, unsigned argument, unsigned test,
                                           unsigned long value, int error) {
    if (kSyscallArch == 0) {
        return false;
    }
    const unsigned argumentOffset = offsetof(seccomp_data, args) + argument * sizeof(__u64);
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kSyscallArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(call), 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argumentOffset),
        BPF_JUMP(static_cast<unsigned short>(BPF_JMP | test | BPF_K), static_cast<unsigned>(value),
                 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog filter = {static_cast<unsigned short>(sizeof program / sizeof program[0]),
                               program};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

// Every later call of the system call whose argument number argument is value fails with error.
inline bool FailSyscallWhenArgument(long call, unsigned argument, unsigned long value, int error) {
    return FailSyscallWhenArgumentMatches(call, argument, BPF_JEQ, value, error);
}

// Every later call of the system call whose argument number argument has
// any of bits set fails with error: a flag refused whatever the others come
// with, as O_TMPFILE's own bit of openat's flags.
inline bool FailSyscallWhenArgumentHas(long call, unsigned argument, unsigned long bits,
                                       int error) {
    return FailSyscallWhenArgumentMatches(call, argument, BPF_JSET, bits, error);
}

// Every ioctl of request fails with error.
inline bool FailIoctl(unsigned long request, int error) {
    return FailSyscallWhenArgument(SYS_ioctl, 1, request, error);
}

// Calls before(path) each time this thread (of a child forked for the
// purpose) later opens path by openat, right before the kernel opens it, so
// that a test can change the file system exactly between a program's look at
// an entry and its open. before runs in a thread of its own, started before
// the filter and so free of it; false when the kernel refuses the filter.
inline bool BeforeEachOpen(const std::function<void(const char* path)>& before) {
    if (kSyscallArch == 0) {
        return false;
    }
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kSyscallArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog filter = {static_cast<unsigned short>(sizeof program / sizeof program[0]),
                               program};
    std::promise<int> listening;
    std::thread([before, listener = listening.get_future()]() mutable {
        const int fd = listener.get();
        for (;;) {
            seccomp_notif request = {};
            if (::ioctl(fd, SECCOMP_IOCTL_NOTIF_RECV, &request) != 0) {
                if (errno == EINTR || errno == ENOENT) {
                    continue;
                }
                return;
            }
            // The opening thread waits in the call: its path is still there.
            before(reinterpret_cast<const char*>(request.data.args[1]));
            seccomp_notif_resp response = {};
            response.id = request.id;
            response.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
            ::ioctl(fd, SECCOMP_IOCTL_NOTIF_SEND, &response);
        }
    }).detach();
    const int listener =
        ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
            ? static_cast<int>(::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER,
                                         SECCOMP_FILTER_FLAG_NEW_LISTENER, &filter))
            : -1;
    listening.set_value(listener);
    return listener >= 0;
}

// Every rename fails with error.
inline bool FailRenames(int error) {
#ifdef SYS_rename
    return FailSyscalls({SYS_rename, SYS_renameat, SYS_renameat2}, error);
#else
    return FailSyscalls({SYS_renameat, SYS_renameat2}, error);
#endif
}

#endif

#ifndef SYSCALLFAULT_H
#define SYSCALLFAULT_H

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cstddef>
#include <initializer_list>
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
// (counted from 0) is value fails with error; calls with any other value
// run. Only the argument's low 32 bits are compared (the hosts here are
// little-endian): descriptors, commands and requests are 32 bits wide.
inline bool FailSyscallWhenArgument(long call, unsigned argument, unsigned long value, int error) {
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
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(value), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog filter = {static_cast<unsigned short>(sizeof program / sizeof program[0]),
                               program};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

// Every ioctl of request fails with error.
inline bool FailIoctl(unsigned long request, int error) {
    return FailSyscallWhenArgument(SYS_ioctl, 1, request, error);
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

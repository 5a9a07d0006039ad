#ifndef TRACEDCHILD_H
#define TRACEDCHILD_H

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// How a child run under strace ended.
struct TracedRun {
    bool traced = false;  // strace attached before body began
    int status = 0;       // the child's wait status
};

// The pid of the process tracing pid; 0 when none.
inline pid_t TracerOf(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string field;
    pid_t tracer = 0;
    while (status >> field) {
        if (field == "TracerPid:") {
            status >> tracer;
            break;
        }
    }
    return tracer;
}

// Runs body in a forked child that strace, with options (fault injection:
// "-e", "inject=..."), attaches to once prepare has run: strace's counts of
// calls start with body's. prepare returning false makes the child exit 100
// untraced, and one strace cannot attach to is ended. The trace goes to
// log (none when empty).
inline TracedRun RunTraced(const std::vector<std::string>& options,
                           const std::function<bool()>& prepare, const std::function<int()>& body,
                           const std::string& log = "") {
    TracedRun run;
    int ready[2];
    int go[2];
    if (::pipe(ready) != 0) {
        return run;
    }
    if (::pipe(go) != 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return run;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        ::close(go[1]);
        // Where only an ancestor may trace (Yama), strace may all the same.
        ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
        if (!prepare()) {
            ::_exit(100);
        }
        char byte = 'r';
        if (::write(ready[1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 1) {
            ::_exit(101);
        }
        ::_exit(body());
    }
    ::close(ready[1]);
    ::close(go[0]);
    char byte = 0;
    const bool prepared = child > 0 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    pid_t tracer = -1;
    if (prepared) {
        std::vector<std::string> args{
            "strace", "-qq", "-o", log.empty() ? "/dev/null" : log, "-p", std::to_string(child)};
        args.insert(args.end(), options.begin(), options.end());
        tracer = ::fork();
        if (tracer == 0) {
            std::vector<char*> argv;
            for (std::string& arg : args) {
                argv.push_back(&arg[0]);
            }
            argv.push_back(nullptr);
            ::execvp("strace", argv.data());
            ::_exit(127);
        }
        // Attached once the child shows its tracer; strace stops it at once
        // and then traces it from its next call.
        for (int i = 0; tracer > 0 && i < 1000 && !run.traced; ++i) {
            run.traced = TracerOf(child) == tracer;
            if (!run.traced) {
                int ended = 0;
                if (::waitpid(tracer, &ended, WNOHANG) == tracer) {
                    tracer = -1;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        if (run.traced) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } else if (child > 0) {
            ::kill(child, SIGKILL);
        }
    }
    // The child goes on, or, untraced, ends reading nothing.
    if (run.traced && ::write(go[1], &byte, 1) != 1) {
        run.traced = false;
    }
    ::close(go[1]);
    if (child > 0) {
        ::waitpid(child, &run.status, 0);
    }
    if (tracer > 0) {
        ::waitpid(tracer, nullptr, 0);
    }
    return run;
}

#endif

#ifndef RUNPROGRAM_H
#define RUNPROGRAM_H

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

// Result of one run of a program.
struct ProgramRun {
    int status = -1;     // exit status; -1 when it did not exit normally
    std::string output;  // everything written to standard output, or to
                         // standard error when standard output went to a file
};

// Runs program with args (argv[0] is program as given) in the working
// directory dir; standard error is left alone. With outputPath, standard
// output goes to that file (such as a full device's node) and standard error
// is taken.
// inChild, when given, is called in the child before the program starts.
// With readPause, the pipe is read that long apart, as by a slow reader.
inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                             const std::string& dir, const char* outputPath = nullptr,
                             void (*inChild)() = nullptr,
                             std::chrono::milliseconds readPause = {}) {
    ProgramRun run;
    int fds[2];
    if (::pipe(fds) != 0) {
        return run;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        if (outputPath != nullptr) {
            const int out = ::open(outputPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || ::dup2(out, STDOUT_FILENO) < 0) {
                ::_exit(127);
            }
            if (out != STDOUT_FILENO) {
                ::close(out);
            }
        }
        ::dup2(fds[1], outputPath != nullptr ? STDERR_FILENO : STDOUT_FILENO);
        ::close(fds[1]);
        if (inChild != nullptr) {
            inChild();
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        if (::chdir(dir.c_str()) == 0) {
            ::execv(program.c_str(), argv.data());
        }
        ::_exit(127);
    }
    ::close(fds[1]);
    char buffer[4096];
    for (;;) {
        std::this_thread::sleep_for(readPause);
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        run.output.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    int waitStatus = 0;
    if (pid > 0 && ::waitpid(pid, &waitStatus, 0) == pid && WIFEXITED(waitStatus)) {
        run.status = WEXITSTATUS(waitStatus);
    }
    return run;
}

// A hook for RunProgram's inChild: bounds the program's memory (300 MB)
// and processor time (20 s), so that a run that reads without end fails at
// once instead of filling the machine. The address sanitizer reserves more
// address space than any such bound: under it, the sanitizer itself ends a
// run beyond that much resident memory.
inline void BoundMemoryAndTime() {
    const rlim_t kMemoryBytes = 300u << 20;
#if defined(__SANITIZE_ADDRESS__)
    const char* options = std::getenv("ASAN_OPTIONS");
    std::string all = options != nullptr ? std::string(options) + ":" : "";
    all += "hard_rss_limit_mb=" + std::to_string(kMemoryBytes >> 20);
    ::setenv("ASAN_OPTIONS", all.c_str(), 1);
#else
    const rlimit memory = {kMemoryBytes, kMemoryBytes};
    ::setrlimit(RLIMIT_AS, &memory);
#endif
    const rlimit time = {20, 20};
    ::setrlimit(RLIMIT_CPU, &time);
}

#endif

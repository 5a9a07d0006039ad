#ifndef FILESIZELIMIT_H
#define FILESIZELIMIT_H

#include <sys/resource.h>

#include <csignal>

// While it lives, no file of this process or of the children it starts may
// grow beyond limitBytes, and SIGXFSZ is ignored, so that a write beyond the
// limit fails (EFBIG) instead of ending the process. Standard output going
// to a pipe is not limited. Only the soft limit is lowered, so the old one
// can be restored.
class ScopedFileSizeLimit {
   public:
    explicit ScopedFileSizeLimit(rlim_t limitBytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        rlimit lowered = saved;
        lowered.rlim_cur = limitBytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
        savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~ScopedFileSizeLimit() {
        std::signal(SIGXFSZ, savedHandler);
        ::setrlimit(RLIMIT_FSIZE, &saved);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

   private:
    rlimit saved;
    void (*savedHandler)(int);
};

#endif

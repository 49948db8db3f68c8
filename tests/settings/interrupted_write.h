#pragma once
// A write stopped midway, as a crash or a kill would stop it: the work runs
// in a child process that the file size limit kills once a file it writes
// grows past limitBytes.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

namespace corvane::testing {

// True when the child was killed by the limit (and not finished otherwise).
inline bool stoppedByTheFileSizeLimit(const std::function<void()>& work, rlim_t limitBytes) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limited{limitBytes, limitBytes};
        ::setrlimit(RLIMIT_FSIZE, &limited);
        work();
        ::_exit(0);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
}

}  // namespace corvane::testing

// Runs one program and reports what it used: the measuring step of the
// benchmarks' whole-process runs. It is a small process of its own, so the
// program it starts begins from a small memory image, and the peak resident
// size the system reports is the program's own, not the benchmark's that
// started it.
//
//   tessaro-bench-run [--cpus N] PROGRAM ARGS...
//
// --cpus N keeps the program on the first N processors this process may
// use, so two programs that start their threads differently get the same
// processors. Writes "<peak resident KiB> <CPU microseconds>" to descriptor
// 3 and ends with the program's status. Both die with the benchmark.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool keepFirstCpus(int count)
{
    cpu_set_t allowed;
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return false;
    cpu_set_t kept;
    CPU_ZERO(&kept);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &kept);
            ++taken;
        }
    }
    return CPU_COUNT(&kept) == count && ::sched_setaffinity(0, sizeof kept, &kept) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--cpus") == 0) {
        if (!keepFirstCpus(std::atoi(argv[2]))) {
            std::fprintf(stderr, "tessaro-bench-run: cannot keep to %s processors\n", argv[2]);
            return 127;
        }
        first = 3;
    }
    if (argc <= first) {
        std::fprintf(stderr, "usage: tessaro-bench-run [--cpus N] PROGRAM ARGS...\n");
        return 2;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::close(3);
        ::execvp(argv[first], argv + first);
        std::fprintf(stderr, "tessaro-bench-run: cannot start %s\n", argv[first]);
        ::_exit(127);
    }
    if (child < 0)
        return 127;
    int status = 0;
    rusage usage {};
    while (::wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR)
            return 127;
    }
    const long long cpuMicroseconds = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1'000'000LL
        + usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
    if (std::FILE* report = ::fdopen(3, "w")) {
        std::fprintf(report, "%ld %lld\n", usage.ru_maxrss, cpuMicroseconds);
        std::fclose(report);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// casework-peak OUT PROGRAM [ARGS...]: runs PROGRAM and writes "PEAK_KIB CPU_SECONDS" of it to the file
// OUT, exiting with its exit status. A program started straight from a big process inherits that
// process's peak resident memory as its own (the kernel keeps the largest across exec, and a spawned child
// shares its parent's memory until it execs), so a benchmark that measures a child's peak starts it
// through this small process, whose fork copies only itself (LintBench.cpp's CheckPeak).
#include <cstdio>

#include <sys/resource.h>
#include <sys/wait.h>

#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: casework-peak OUT PROGRAM [ARGS...]\n");
        return 2;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return 2;
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) return 2;
    std::fprintf(out, "%ld %.6f\n", usage.ru_maxrss, seconds(usage.ru_utime) + seconds(usage.ru_stime));
    std::fclose(out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

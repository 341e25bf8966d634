// `casework --version` started as a user starts it (a new process, exec, the dynamic loader, static
// initialisers, the command line read, a line printed), against a hello-world program built and linked the
// same way. Each iteration's time is the child's CPU time (user and system, from wait4), not this process's.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <unistd.h>

extern char** environ;

namespace {

// Runs `program` with `argument`, its output to /dev/null; the CPU seconds it used, or a negative value
// when it could not run or failed.
double childSeconds(const char* program, const char* argument) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(program), const_cast<char*>(argument), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void startup(benchmark::State& state, const char* program, const char* argument) {
    for (auto _ : state) {
        const double seconds = childSeconds(program, argument);
        if (seconds < 0) {
            state.SkipWithError("the program did not run");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

void Startup(benchmark::State& state) {
    startup(state, CASEWORK_TOOL, "--version");
}
BENCHMARK(Startup)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(0.5);

void Startup_baseline(benchmark::State& state) {
    startup(state, CASEWORK_HELLO, "0.1.0");
}
BENCHMARK(Startup_baseline)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(0.5);

} // namespace

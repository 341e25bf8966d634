// Benchmark runner: runs every benchmark (5 repetitions unless --benchmark_repetitions says otherwise), then
// prints
// - each figure as a ratio against its baseline from the same run: a benchmark "Name/args" is paired with
//   "Name_baseline/args"; the ratio is of the medians over the repetitions, shown with the spread of each
//   side (half the range of its repetitions, against its median), so that one lucky repetition cannot
//   make a win;
// - the scaling table: benchmarks "Scale<Measure>/N" as one row per measure and one column per N, each the
//   median time per object (or per frame for ScaleFrame), and the growth from the smallest N to the
//   largest (1.00x: flat per object; for a frame, flat in total);
// - the counters "allocs_per_frame", "live_objects", "bytes_per_object", "peak_over_source" and
//   "source_bytes" (their last value).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

struct Spread {
    double median = 0, spread = 0; // spread: half the range over the median
};

Spread spreadOf(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const std::size_t n = times.size();
    Spread s;
    s.median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    if (s.median > 0) s.spread = (times.back() - times.front()) / 2 / s.median;
    return s;
}

// "ScaleUnload/100000" -> {"Unload", 100000}; false for other names.
bool scaleName(const std::string& name, std::string& measure, long& n) {
    if (!name.starts_with("Scale")) return false;
    const auto slash = name.find('/');
    if (slash == std::string::npos) return false;
    measure = name.substr(5, slash - 5);
    n = std::stol(name.substr(slash + 1));
    return n > 0;
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // The ratios need every repetition, so "--benchmark_report_aggregates_only" is this reporter's to
    // honour (main takes it from the library): it prints only the aggregates and keeps the repetitions.
    explicit RatioReporter(bool aggregatesOnly) : aggregatesOnly_(aggregatesOnly) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> aggregates;
        if (aggregatesOnly_)
            std::copy_if(runs.begin(), runs.end(), std::back_inserter(aggregates),
                         [](const Run& r) { return r.run_type == Run::RT_Aggregate; });
        ConsoleReporter::ReportRuns(aggregates.empty() ? runs : aggregates); // one repetition: no aggregates
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            // A benchmark that times something outside this process (a program it starts) sets its own
            // time (UseManualTime, "NAME/manual_time"): the child's CPU time, which this process's is not.
            // One whose work runs on other threads too (a server) is timed by the clock ("NAME/real_time").
            const std::string& name = r.benchmark_name();
            const bool clock = name.ends_with("/manual_time") || name.find("/real_time") != std::string::npos;
            times_[name].push_back(clock ? r.GetAdjustedRealTime() : r.GetAdjustedCPUTime());
            for (const auto& [name, counter] : r.counters)
                if (name == "allocs_per_frame" || name == "live_objects" || name == "bytes_per_object" ||
                    name == "peak_over_source" || name == "source_bytes")
                    notes_[r.benchmark_name() + ": " + name] = counter.value;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        printRatios();
        printScaling();
        for (const auto& [note, value] : notes_)
            std::printf("  %s = %.1f\n", note.c_str(), value);
    }

private:
    void printRatios() const {
        std::printf("\nRatios of medians against the baseline of the same run (lower is better; spread of "
                    "each side in brackets):\n");
        for (const auto& [name, times] : times_) {
            const auto slash = name.find('/');
            const std::string head = name.substr(0, slash);
            if (head.ends_with("_baseline")) continue;
            const std::string tail = slash == std::string::npos ? "" : name.substr(slash);
            auto base = times_.find(head + "_baseline" + tail);
            if (base == times_.end()) continue;
            const Spread a = spreadOf(times), b = spreadOf(base->second);
            if (b.median <= 0) continue;
            std::printf("  %-48s %7.2fx  (±%.0f%% / ±%.0f%%, %zu runs)\n", name.c_str(), a.median / b.median,
                        a.spread * 100, b.spread * 100, times.size());
        }
    }
    void printScaling() const {
        std::map<std::string, std::map<long, double>> rows; // measure -> N -> median per unit
        std::map<long, bool> columns;
        for (const auto& [name, times] : times_) {
            std::string measure;
            long n = 0;
            if (!scaleName(name, measure, n)) continue;
            const double median = spreadOf(times).median;
            rows[measure][n] = measure == "Frame" ? median : median / static_cast<double>(n);
            columns[n] = true;
        }
        if (rows.empty()) return;
        std::printf("\nScaling (median; per object, a frame whole):\n  %-10s", "");
        for (const auto& [n, unused] : columns)
            std::printf(" %14ld", n);
        std::printf(" %10s\n", "growth");
        for (const auto& [measure, byN] : rows) {
            std::printf("  %-10s", measure.c_str());
            for (const auto& [n, unused] : columns) {
                auto it = byN.find(n);
                if (it == byN.end())
                    std::printf(" %14s", "-");
                else
                    std::printf(" %14s", timeText(it->second).c_str());
            }
            const double first = byN.begin()->second, last = byN.rbegin()->second;
            std::printf(" %9.2fx\n", first > 0 ? last / first : 0.0);
        }
    }
    // Times come in the benchmarks' own unit; the scaling ones use nanoseconds.
    static std::string timeText(double ns) {
        char text[32];
        if (ns >= 1e6)
            std::snprintf(text, sizeof text, "%.2f ms", ns / 1e6);
        else if (ns >= 1e3)
            std::snprintf(text, sizeof text, "%.2f us", ns / 1e3);
        else
            std::snprintf(text, sizeof text, "%.1f ns", ns);
        return text;
    }

    bool aggregatesOnly_;
    std::map<std::string, std::vector<double>> times_;
    std::map<std::string, double> notes_;
};

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=5";
    if (std::none_of(args.begin(), args.end(),
                     [](const char* a) { return std::strncmp(a, "--benchmark_repetitions", 23) == 0; }))
        args.insert(args.begin() + 1, repetitions);
    const auto aggregatesFlag = std::find_if(args.begin(), args.end(), [](const char* a) {
        return std::strcmp(a, "--benchmark_report_aggregates_only") == 0 ||
               std::strcmp(a, "--benchmark_report_aggregates_only=true") == 0;
    });
    const bool aggregatesOnly = aggregatesFlag != args.end();
    if (aggregatesOnly) args.erase(aggregatesFlag);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    RatioReporter reporter(aggregatesOnly);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

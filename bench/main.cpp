// Benchmark runner: runs every benchmark, then prints each figure as a ratio against its baseline from the
// same run. A benchmark "Name/args" is paired with "Name_baseline/args"; counters named "allocs_per_frame"
// and "live_objects" are repeated in the summary.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            times_[r.benchmark_name()] = r.GetAdjustedCPUTime();
            for (const auto& [name, counter] : r.counters)
                if (name == "allocs_per_frame" || name == "live_objects")
                    notes_.push_back(r.benchmark_name() + ": " + name + " = " +
                                     std::to_string(counter.value));
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nRatios against the baseline of the same run (lower is better):\n");
        for (const auto& [name, time] : times_) {
            const auto slash = name.find('/');
            const std::string head = name.substr(0, slash);
            if (head.size() > 9 && head.ends_with("_baseline")) continue;
            const std::string tail = slash == std::string::npos ? "" : name.substr(slash);
            auto base = times_.find(head + "_baseline" + tail);
            if (base == times_.end() || base->second <= 0) continue;
            std::printf("  %-48s %6.2fx\n", name.c_str(), time / base->second);
        }
        for (const std::string& n : notes_)
            std::printf("  %s\n", n.c_str());
    }

private:
    std::map<std::string, double> times_;
    std::vector<std::string> notes_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

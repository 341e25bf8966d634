#pragma once
// ExploreSearch: coverage-guided exploration (`casework explore --guided`). A corpus keeps the timelines of
// runs that reached something no earlier run had (an item of the story map, a scene, a route, a stored
// value's range), and later runs start from a mutation of one of them, fuzzer-style, the bot playing on
// from where the mutated timeline ends:
//
//   extend    the first k lines of an entry (a cut before an answer, more often than not: the bot then
//             picks an answer again, which is how a rare answer chain is found a step at a time)
//   splice    the first k lines of one entry, then the lines of another that come after that frame
//   retime    one entry with a line, and every line after it, moved by a few frames (a tap on another
//             beat)
//
// A new highest or lowest stored number counts as new, as a fuzzer's value feedback does: a gate on a
// value (the affection meter filling after enough answers that each add a little) is then climbed a step
// at a time, where a range of ten alone would reward no step inside it. The run that holds a key's
// highest (or lowest) is that key's champion, held beside the entries (which only new items add to), and
// half the mutated runs start from a champion: its lines up to the frame that stored the peak are kept and
// the bot plays on from a later cut (before an answer more often than not), so the next step is one answer
// away, not one chain of answers.
//
// A run's mutation is drawn from its own seed, and the corpus grows only between generations of
// kGeneration runs, from their results in run order: the runs and the report are the same whatever the
// number of worker processes.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace casework {

/// The lowest and highest whole number a stored key held in a run, and the frames that first stored them.
struct ValuePeak {
    long long low = 0, high = 0;
    std::uint64_t lowAt = 0, highAt = 0;
};
/// A run's peaks, by store key.
using ValuePeaks = std::map<std::string, ValuePeak>;

class ExploreCorpus {
public:
    /// Runs per generation: the corpus a run mutates holds the runs of the generations before its own.
    static constexpr int kGeneration = 32;

    /// Takes the timeline `lines` (its action lines, "@fN ACTION") of a run that reached `covered` and
    /// stored numbers within `peaks`: it is kept as an entry when one of the items is new, and as a key's
    /// champion when its peak goes past the corpus's (higher than its highest, lower than its lowest, the
    /// same stored in an earlier frame, or a key it has not seen). True when kept either way.
    bool offer(const std::vector<std::string>& covered, const ValuePeaks& peaks,
               const std::vector<std::string>& lines);
    /// Everything some run has reached so far.
    const std::set<std::string>& covered() const { return covered_; }
    /// The entries kept for new items (champions aside).
    std::size_t size() const { return entries_.size(); }

    /// The timeline a run of seed `seed` starts from (empty: a fresh run by the bot alone).
    std::vector<std::string> prefixFor(std::uint64_t seed) const;

private:
    // The run that stored a peak (its action lines) and the frame it did: its lines up to there are what
    // a climb keeps.
    struct Champion {
        std::vector<std::string> lines;
        std::uint64_t frame = 0;
    };
    // A key's lowest and highest over the runs offered, with their champions.
    struct Peak {
        ValuePeak value;
        Champion low, high;
    };

    std::vector<std::string> climb(const Champion& champion, std::uint64_t seed) const;

    std::set<std::string> covered_;
    std::map<std::string, Peak> peaks_;
    std::vector<const Champion*> champions_; // every key's low and high champion, by key
    std::vector<std::vector<std::string>> entries_;
};

/// The frame of an action line "@fN ACTION" (0 when it has none).
std::uint64_t actionFrame(const std::string& line);

} // namespace casework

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
// A run's mutation is drawn from its own seed, and the corpus grows only between generations of
// kGeneration runs, from their results in run order: the runs and the report are the same whatever the
// number of worker processes.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace casework {

class ExploreCorpus {
public:
    /// Runs per generation: the corpus a run mutates holds the runs of the generations before its own.
    static constexpr int kGeneration = 32;

    /// Takes the timeline `lines` (its action lines, "@fN ACTION") of a run that reached `covered`; it is
    /// kept when one of them is new. True when kept.
    bool offer(const std::vector<std::string>& covered, const std::vector<std::string>& lines);
    /// Everything some run has reached so far.
    const std::set<std::string>& covered() const { return covered_; }
    std::size_t size() const { return entries_.size(); }

    /// The timeline a run of seed `seed` starts from (empty: a fresh run by the bot alone).
    std::vector<std::string> prefixFor(std::uint64_t seed) const;

private:
    std::set<std::string> covered_;
    std::vector<std::vector<std::string>> entries_;
};

/// The frame of an action line "@fN ACTION" (0 when it has none).
std::uint64_t actionFrame(const std::string& line);

} // namespace casework

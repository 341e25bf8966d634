#include "tool/Timeline.h"

#include "tool/NumberText.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace casework {
namespace {

std::string knownVerbs() {
    std::string known;
    for (const TimelineActions::Action* a : TimelineActions::all())
        known += (known.empty() ? "" : ", ") + a->verb;
    return known;
}

// The frame named by "@SECONDS" or "@fFRAME"; an empty string, or what is wrong.
std::string readTime(const std::string& at, double frameTime, std::uint64_t& frame) {
    if (at.size() < 2 || at[0] != '@')
        return "a line starts with @TIME (seconds) or @fFRAME, e.g. \"@1.5 quit\"";
    const double maxSeconds = static_cast<double>(Timeline::kMaxFrame) * frameTime;
    if (at[1] == 'f') {
        long long n = 0;
        if (!number_text::integer(at.substr(2), n) || n < 1 ||
            static_cast<std::uint64_t>(n) > Timeline::kMaxFrame)
            return fmt::format("a frame is @fN with N from 1 to {}", Timeline::kMaxFrame);
        frame = static_cast<std::uint64_t>(n);
        return {};
    }
    double seconds = 0;
    if (!number_text::real(at.substr(1), seconds) || seconds < 0 || seconds > maxSeconds)
        return fmt::format("a time is @SECONDS from 0 to {}", maxSeconds);
    frame = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::ceil(seconds / frameTime - 0.01)));
    frame = std::min(frame, Timeline::kMaxFrame);
    return {};
}

} // namespace

std::string Timeline::parseAction(std::string_view action, std::uint64_t frame, TimelineEntry& out) {
    const auto first = action.find_first_not_of(" \t");
    if (first == std::string_view::npos) return "an action is missing";
    const std::string text(action.substr(first, action.find_last_not_of(" \t") - first + 1));
    TimelineArgs args;
    std::istringstream words(text);
    std::string verb;
    words >> verb;
    for (std::string w; words >> w;)
        args.words.push_back(w);
    const auto restAt = text.find_first_not_of(" \t", verb.size());
    args.rest = restAt == std::string::npos ? "" : text.substr(restAt);

    const TimelineActions::Action* a = TimelineActions::find(verb);
    if (!a) return fmt::format("unknown action \"{}\" (actions: {})", verb, knownVerbs());
    TimelineEntry e;
    e.frame = frame;
    e.verb = verb;
    e.text = text;
    if (std::string problem = a->parse(args, e.run); !problem.empty())
        return problem + " (usage: " + a->usage + ")";
    out = std::move(e);
    return {};
}

bool Timeline::parse(const std::string& text, const std::string& fileName, double frameTime,
                     std::vector<std::string>& errors) {
    entries_.clear();
    const std::size_t errorsBefore = errors.size();
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const auto first = raw.find_first_not_of(" \t");
        if (first == std::string::npos || raw[first] == '#') continue;
        const auto atEnd = std::min(raw.find_first_of(" \t", first), raw.size());
        const std::string at = raw.substr(first, atEnd - first);
        auto fail = [&](const std::string& message) {
            errors.push_back(fmt::format("{}:{}: {}", fileName, lineNo, message));
        };
        std::uint64_t frame = 1;
        if (std::string problem = readTime(at, frameTime, frame); !problem.empty()) {
            fail(problem);
            continue;
        }
        if (raw.find_first_not_of(" \t", atEnd) == std::string::npos) {
            fail("an action is missing after " + at);
            continue;
        }
        TimelineEntry e;
        if (std::string problem = parseAction(std::string_view(raw).substr(atEnd), frame, e);
            !problem.empty()) {
            fail(problem);
            continue;
        }
        e.line = lineNo;
        entries_.push_back(std::move(e));
    }
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const TimelineEntry& a, const TimelineEntry& b) { return a.frame < b.frame; });
    return errors.size() == errorsBefore;
}

} // namespace casework

/*
 * Turns the text of a timeline into prepared actions, or into messages that say what is wrong with
 * it. parse() goes line by line: it reads the time as a frame number, checks that the verb is
 * registered and hands the action to parseAction(), which lets the verb's own parser fill the
 * entry's run. parseAction() is static and touches no list, so it serves a single live action too.
 * A refused line adds an error, stays out of entries_, and reading goes on.
 */
#include "tool/Timeline.h"

#include "casework/engine/core/NearMatch.h"
#include "tool/NumberText.h"
#include "tool/Transcript.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace casework {
namespace {

// "unknown action "anser"; did you mean "answer"? (actions: ads, answer, ...)".
std::string unknownAction(const std::string& verb) {
    std::vector<std::string> verbs;
    std::string known;
    for (const TimelineActions::Action* a : TimelineActions::all()) {
        verbs.push_back(a->verb);
        known += (known.empty() ? "" : ", ") + a->verb;
    }
    std::string hint = NearMatch::suggest(verb, verbs);
    return fmt::format("unknown action \"{}\"{}{} (actions: {})", NearMatch::shortened(verb),
                       hint.empty() ? "" : "; ", hint, known);
}

// The frame named by "@SECONDS" or "@fFRAME", or the frames counted by "+SECONDS" or "+fN"; an empty
// string, or what is wrong.
std::string readTime(const std::string& at, double frameTime, std::uint64_t& frame) {
    const bool relative = at.size() >= 2 && at[0] == '+';
    if (at.size() < 2 || (at[0] != '@' && !relative))
        return "a time is @SECONDS, @fFRAME, +SECONDS or +fFRAMES, e.g. \"@1.5 quit\"";
    // With frames of 1/60 s this is about 16,666,667 seconds. The check against it comes before
    // the conversion to a frame because a double beyond the range of std::uint64_t has no defined
    // conversion.
    const double maxSeconds = static_cast<double>(Timeline::kMaxFrame) * frameTime;
    if (relative) {
        long long n = 0;
        double seconds = 0;
        if (at[1] == 'f') {
            if (!number_text::integer(at.substr(2), n) || n < 0 ||
                static_cast<std::uint64_t>(n) > Timeline::kMaxFrame)
                return fmt::format("a relative frame count is +fN with N from 0 to {}", Timeline::kMaxFrame);
            frame = static_cast<std::uint64_t>(n);
            return {};
        }
        if (!number_text::real(at.substr(1), seconds) || seconds < 0 || seconds > maxSeconds)
            return fmt::format("a relative time is +SECONDS from 0 to {}", maxSeconds);
        // With frames of 1/60 s, +0.51 is 30.6 frames and rounds up to 31. The 0.01 matters for
        // round times: 0.5 s that divides to 30.000001 gives 30 with it and would give 31 without.
        frame = static_cast<std::uint64_t>(std::max(0.0, std::ceil(seconds / frameTime - 0.01)));
        return {};
    }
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
    // @0 divides to 0 and is raised to 1, so an absolute time never names frame 0.
    frame = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::ceil(seconds / frameTime - 0.01)));
    frame = std::min(frame, Timeline::kMaxFrame);
    return {};
}

// The words of an action, split where a stream's `>>` would split them (any white space). The explorer
// parses every action its bot takes, so this runs thousands of times a run: no stream is built for it.
std::vector<std::string> splitWords(std::string_view text) {
    auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }; // " \t\n\v\f\r"
    std::vector<std::string> words;
    for (std::size_t at = 0;;) {
        while (at < text.size() && space(text[at]))
            ++at;
        if (at == text.size()) return words;
        std::size_t end = at;
        while (end < text.size() && !space(text[end]))
            ++end;
        words.emplace_back(text.substr(at, end - at));
        at = end;
    }
}

} // namespace

// The entry is built in a local and moved to out at the very end, so a refused action leaves out
// as it was. The move replaces the whole entry, which is why parse() sets line, relative and
// offset after the call.
std::string Timeline::parseAction(std::string_view action, std::uint64_t frame, TimelineEntry& out) {
    const auto first = action.find_first_not_of(" \t");
    if (first == std::string_view::npos) return "an action is missing";
    const std::string text(action.substr(first, action.find_last_not_of(" \t") - first + 1));
    TimelineArgs args;
    args.words = splitWords(text);
    std::string verb;
    if (!args.words.empty()) {
        verb = std::move(args.words.front());
        args.words.erase(args.words.begin());
    }
    // For the action answer "Show my badge", rest is the quoted text with its spaces as written,
    // while words holds three pieces: "Show, my and badge".
    const auto restAt = text.find_first_not_of(" \t", verb.size());
    args.rest = restAt == std::string::npos ? "" : text.substr(restAt);

    const TimelineActions::Action* a = TimelineActions::find(verb);
    if (!a) return unknownAction(verb);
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
    // The caller's list is added to, not cleared, so it may already hold problems from elsewhere;
    // comparing counts makes the result speak of this text alone.
    const std::size_t errorsBefore = errors.size();
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const auto first = raw.find_first_not_of(" \t");
        if (first == std::string::npos || raw[first] == '#') continue;
        auto fail = [&](const std::string& message) {
            // The message quotes the line, which reaches the terminal.
            errors.push_back(fmt::format("{}:{}: {}", fileName, lineNo, escapeControls(message)));
        };
        // A line without a time runs right after the previous action.
        const bool timed = raw[first] == '@' || raw[first] == '+';
        const auto atEnd = timed ? std::min(raw.find_first_of(" \t", first), raw.size()) : first;
        const std::string at = timed ? raw.substr(first, atEnd - first) : "+0";
        std::uint64_t frame = 0;
        if (std::string problem = readTime(at, frameTime, frame); !problem.empty()) {
            fail(problem);
            continue;
        }
        if (raw.find_first_not_of(" \t", atEnd) == std::string::npos) {
            fail("an action is missing after " + at);
            continue;
        }
        // An unknown verb is named at its column, the one place of the line the message can point to.
        const std::size_t verbAt = raw.find_first_not_of(" \t", atEnd);
        // For @1.5 anser "x" the verb starts at index 5, so the message names column 6.
        // parseAction() would refuse the verb as well, but knows no column.
        if (const std::string verb = raw.substr(verbAt, raw.find_first_of(" \t", verbAt) - verbAt);
            !TimelineActions::find(verb)) {
            errors.push_back(fmt::format("{}:{}:{}: {}", fileName, lineNo, verbAt + 1,
                                         escapeControls(unknownAction(verb))));
            continue;
        }
        TimelineEntry e;
        if (std::string problem = parseAction(std::string_view(raw).substr(atEnd), frame, e);
            !problem.empty()) {
            fail(problem);
            continue;
        }
        e.line = lineNo;
        if (at[0] == '+') {
            e.relative = true;
            // After @f30, a line with +f10 gets frame 40, and an untimed line after that gets 40
            // too; a first line without a time gets 1. Refused lines are not in entries_ and do
            // not count.
            e.offset = frame;
            // The frame it would have if nothing waited: after the previous line's (frame 0 at the start).
            e.frame =
                std::min(Timeline::kMaxFrame,
                         std::max<std::uint64_t>(1, (entries_.empty() ? 0 : entries_.back().frame) + frame));
        }
        entries_.push_back(std::move(e));
    }
    // One relative line rules out sorting, since it counts from the line before it in the file.
    // The sort is stable so that actions of the same frame keep their file order.
    const bool anyRelative =
        std::any_of(entries_.begin(), entries_.end(), [](const TimelineEntry& e) { return e.relative; });
    if (!anyRelative)
        std::stable_sort(entries_.begin(), entries_.end(),
                         [](const TimelineEntry& a, const TimelineEntry& b) { return a.frame < b.frame; });
    return errors.size() == errorsBefore;
}

} // namespace casework

#include "tool/Timeline.h"

#include "casework/host/TimelineActions.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace casework {
namespace {

bool number(const std::string& s, double& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end && std::isfinite(out);
}

bool integer(const std::string& s, long long& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

// Checks the arguments of a built-in verb; empty when they are fine.
std::string checkBuiltin(const std::vector<std::string>& w, const std::string& rest) {
    const std::string& verb = w[0];
    double d = 0;
    long long n = 0;
    if (verb == "touch") {
        const std::string usage = "touch down|move FINGER X Y, touch up FINGER [X Y], touch cancel FINGER";
        if (w.size() < 3 || !integer(w[2], n)) return "expected " + usage;
        const std::string& phase = w[1];
        const bool needsXY = phase == "down" || phase == "move";
        const bool mayXY = phase == "up";
        if (phase != "down" && phase != "move" && phase != "up" && phase != "cancel")
            return "expected " + usage;
        if (w.size() == 5) {
            if (!needsXY && !mayXY) return "expected " + usage;
            if (!number(w[3], d) || !number(w[4], d)) return "the position is two numbers (pixels)";
        } else if (needsXY || w.size() != 3) {
            return "expected " + usage;
        }
        return {};
    }
    if (verb == "click") return rest.empty() ? "expected click OBJECT/PATH" : "";
    if (verb == "timescale")
        return w.size() == 2 && number(w[1], d) && d >= 0
                   ? ""
                   : "expected timescale SCALE (a number of at least 0)";
    if (verb == "quit") return w.size() == 1 ? "" : "quit takes no argument";
    if (verb == "dump") return rest.empty() ? "expected dump OBJECT/PATH [subtree] or dump statics" : "";
    return "?";
}

} // namespace

bool Timeline::parse(const std::string& text, const std::string& fileName, double frameTime,
                     std::string& error) {
    entries_.clear();
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    auto fail = [&](const std::string& message) {
        error = fmt::format("{}:{}: {}", fileName, lineNo, message);
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const auto first = raw.find_first_not_of(" \t");
        if (first == std::string::npos || raw[first] == '#') continue;
        std::istringstream words(raw.substr(first));
        std::string at;
        words >> at;
        if (at.size() < 2 || at[0] != '@')
            return fail("a line starts with @TIME (seconds) or @fFRAME, e.g. \"@1.5 quit\"");
        TimelineEntry e;
        e.line = lineNo;
        if (at[1] == 'f') {
            long long frame = 0;
            if (!integer(at.substr(2), frame) || frame < 1) return fail("a frame is @fN with N at least 1");
            e.frame = static_cast<std::uint64_t>(frame);
        } else {
            double seconds = 0;
            if (!number(at.substr(1), seconds) || seconds < 0) return fail("a time is @SECONDS, at least 0");
            e.frame =
                std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::ceil(seconds / frameTime - 0.01)));
        }
        for (std::string w; words >> w;)
            e.words.push_back(w);
        if (e.words.empty()) return fail("an action is missing after " + at);
        const auto verbAt = raw.find(e.words[0], first + at.size());
        e.text = raw.substr(verbAt);
        const auto restAt = e.text.find_first_not_of(" \t", e.words[0].size());
        e.rest = restAt == std::string::npos ? "" : e.text.substr(restAt);
        const std::string& verb = e.words[0];
        std::string problem;
        if (verb == "touch" || verb == "click" || verb == "timescale" || verb == "quit" || verb == "dump") {
            problem = checkBuiltin(e.words, e.rest);
        } else if (const TimelineActions::Action* a = TimelineActions::find(verb)) {
            if (a->check) problem = a->check(std::vector<std::string>(e.words.begin() + 1, e.words.end()));
            if (!problem.empty()) problem += " (usage: " + a->usage + ")";
        } else {
            std::string known = "click, dump, quit, timescale, touch";
            for (const TimelineActions::Action* a : TimelineActions::all())
                known += ", " + a->verb;
            problem = fmt::format("unknown action \"{}\" (actions: {})", verb, known);
        }
        if (!problem.empty()) return fail(problem);
        entries_.push_back(std::move(e));
    }
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const TimelineEntry& a, const TimelineEntry& b) { return a.frame < b.frame; });
    return true;
}

} // namespace casework

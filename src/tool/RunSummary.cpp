/*
 * Tallies a run from its events: see() sorts each into scene names, win and loss counts, chosen
 * answers or errors, and text() formats what has gathered so far without changing it.
 */
#include "tool/RunSummary.h"

#include "casework/engine/core/Reflection.h"
#include "tool/Transcript.h"

#include <fmt/format.h>

namespace casework {

void RunSummary::see(std::string_view kind, std::string_view text) {
    if (kind == "scene") {
        scenes_.emplace_back(text.substr(0, text.find(" (index ")));
    } else if (kind == "analytics" && text.starts_with("level_finish ")) {
        // 13 is the length of "level_finish "; with exceptions off, malformed JSON yields a
        // non-object, which counts as a loss below.
        const Json params = Json::parse(text.substr(13), nullptr, false);
        const bool won = params.is_object() && params.value("result", "") == "Win";
        ++(won ? won_ : lost_);
    } else if (kind == "dialogue" && text.starts_with("answer ")) {
        // 'answer "TEXT" chosen (+N)', as the dialogue runner tells it, kept as '"TEXT" (+N)'.
        const std::string said(text.substr(7));
        // Searching from the right spares an answer whose own words contain " chosen ("; skipping
        // 7 characters then drops " chosen", so "Yes" chosen (+5) becomes "Yes" (+5).
        const std::size_t cut = said.rfind(" chosen (");
        if (cut != std::string::npos) answers_.push_back(said.substr(0, cut) + said.substr(cut + 7));
    } else if (kind == "error" && errors_++ == 0) {
        // The condition's post-increment counts every error, but only the first gets here.
        firstError_ = text;
    }
}

std::string RunSummary::text() const {
    auto joined = [](const std::vector<std::string>& list) {
        std::string out;
        for (const std::string& s : list)
            out += (out.empty() ? "" : ", ") + escapeControls(s);
        return out;
    };
    std::string out = "summary of the run:\n";
    out += fmt::format("  scenes   {}\n", scenes_.empty() ? "none" : joined(scenes_));
    out += fmt::format("  levels   {} won, {} lost\n", won_, lost_);
    out += answers_.empty() ? "  answers  none chosen\n"
                            : fmt::format("  answers  {} chosen: {}\n", answers_.size(), joined(answers_));
    out += errors_ == 0 ? "  errors   none\n"
                        : fmt::format("  errors   {}, the first: {}\n", errors_, escapeControls(firstError_));
    return out;
}

} // namespace casework

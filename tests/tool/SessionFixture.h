#pragma once
// Plays a timeline through a PlaySession on a one-scene game written into the test's scratch folder
// (frame time and fixed step 0.1 s unless a test asks for others), recording the traced transcript line by
// line.
#include "casework/engine/store/MemoryPrefsStore.h"
#include "casework/loader/Game.h"
#include "support/ToolFixture.h"
#include "tool/PlaySession.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace casework::test {

class SessionFixture : public ToolFixture {
protected:
    /// Plays `timeline` on scene S made of `objects` (a JSON list) with `rules`, the `live` actions queued
    /// before the first frame, each frame and fixed step `frameTime` seconds long; returns the transcript and
    /// sets `failed_`.
    std::vector<std::string> play(const std::string& timeline, PlaySession::StopRules rules,
                                  const std::vector<std::string>& live = {},
                                  const std::string& objects = R"([{"name": "A"}])", double frameTime = 0.1) {
        const auto manifest = file("g/game.json", fmt::format(R"({{"name": "G", "scenes": ["s.json"],
            "settings": {{"frameTime": {0}, "fixedDeltaTime": {0}}}}})",
                                                              frameTime));
        file("g/s.json", R"({"name": "S", "objects": )" + objects + "}");
        LoadErrors errors;
        std::unique_ptr<Game> game = Game::open(manifest, errors);
        EXPECT_TRUE(game) << (errors.size() ? errors.list()[0].text() : "");
        if (!game) return {};
        Timeline parsed;
        std::vector<std::string> problems;
        EXPECT_TRUE(parsed.parse(timeline, "t", frameTime, problems))
            << (problems.empty() ? "" : problems[0]);
        MemoryPrefsStore store;
        std::vector<std::string> lines;
        Transcript::Options options;
        options.trace = true;
        options.onLine = [&lines](const std::string& line) { lines.push_back(line); };
        PlaySession session(*game, store, options, parsed.entries(), std::move(rules));
        for (const std::string& action : live) {
            TimelineEntry e;
            EXPECT_EQ(Timeline::parseAction(action, 1, e), "");
            session.queue(std::move(e));
        }
        while (session.step()) {
        }
        session.finish({});
        failed_ = session.failed();
        return lines;
    }
    bool failed_ = false;
};

} // namespace casework::test

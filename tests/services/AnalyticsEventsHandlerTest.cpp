// The analytics front: the two services' events, the social service's start and its cover of the game.
#include "casework/services/AnalyticsEventsHandler.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/services/MobileAnalytics.h"
#include "casework/progress/LevlEvent.h"
#include "casework/progress/StatisticsEventSystem.h"
#include "support/ServiceHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace casework {
namespace {

using ::testing::ElementsAre;

// Checks the JSON writer and then what AnalyticsEventsHandler sends to the ads, social and
// analytics services on creation, on its first frame and on level events. The simulated services
// write calls to the host's journal as text lines, which entries() picks out by prefix, and their
// counters show how often they were started. The last test uses a bare World instead, where the
// front has to go on without services.
TEST(MobileAnalytics, CompactOrderedJson) {
    // Keys keep the order they were given in, hence "b" before "a". A missing string becomes null
    // while an empty one stays "", control characters are escaped, and UTF-8 text passes through
    // as it is.
    const std::pair<AnalyticsParams, std::string> cases[] = {
        {{}, "{}"},
        {{{"b", 2}, {"a", -1}}, "{\"b\":2,\"a\":-1}"},
        {{{"level_name", std::nullopt}}, "{\"level_name\":null}"},
        {{{"level_name", std::optional<std::string>("")}}, "{\"level_name\":\"\"}"},
        {{{"t", std::optional<std::string>("say \"hi\"\\\n\x01")}},
         "{\"t\":\"say \\\"hi\\\"\\\\\\n\\u0001\"}"},
        {{{"t", std::optional<std::string>("Ёлка")}}, "{\"t\":\"Ёлка\"}"},
    };
    for (const auto& [params, json] : cases)
        EXPECT_EQ(MobileAnalytics::toJson(params), json);
}

TEST(AnalyticsEventsHandler, FirstAttemptOfAFreshInstallAndItsRestart) {
    test::ServiceHost host;
    host.world.setSceneList({"Intro"}, [](World& w, int, std::string&) {
        w.createObject("Analytics").add<AnalyticsEventsHandler>();
        w.createObject("Stats").add<StatisticsEventSystem>();
        w.createObject("Level").add<LevlEvent>()->NameLevel = "Intro";
        return true;
    });
    std::string error;
    ASSERT_TRUE(host.world.loadSceneNow(0, error));
    LevlEvent* level = host.world.findByPath("Level")->get<LevlEvent>();
    host.frames(1, 0.5f);
    // The reported time is in whole seconds counted from the first frame: 25 frames of 0.5 s make
    // 12.5, sent as 12. Counting the frame before as well would give 13.
    host.frames(25, 0.5f); // 12.5 s
    level->RestartLevel();
    // The prefix "social L" matches both "Level Started" and "Lose Level" and leaves out other
    // social lines.
    EXPECT_THAT(host.entries("social L"),
                ElementsAre("social Level Started {\"Start\":\"1\"}", "social Lose Level {\"Lose\":\"1\"}"));
    EXPECT_THAT(
        host.entries("analytics"),
        ElementsAre("analytics level_start {\"level_number\":1,\"level_name\":\"Intro\",\"level_count\":1,"
                    "\"level_loop\":0}",
                    "analytics level_finish {\"level_number\":1,\"level_name\":\"Intro\",\"level_count\":1,"
                    "\"level_loop\":0,\"result\":\"Restart\",\"time\":12}"));
}

TEST(AnalyticsEventsHandler, EveryFrontInitialisesAdsAndStartsTheSocialService) {
    test::ServiceHost host;
    auto* first = host.world.createObject("A1").add<AnalyticsEventsHandler>();
    EXPECT_EQ(AnalyticsEventsHandler::instance.get(), first);
    host.frames(1);
    // Creation initialises and (the simulated init completing at once) activates; the first frame finds
    // the service initialised and activates again.
    EXPECT_EQ(host.ads.initializeCalls(), 1);
    EXPECT_EQ(host.social.initCalls(), 1);
    EXPECT_EQ(host.social.activations(), 2);

    auto* second = host.world.createObject("A2").add<AnalyticsEventsHandler>();
    host.frames(1);
    EXPECT_EQ(AnalyticsEventsHandler::instance.get(), second);
    // Each front initialises ads again. The social service is already initialised by now, so the
    // second front just activates it on creation and again on its first frame: 2 + 2 = 4.
    EXPECT_EQ(host.ads.initializeCalls(), 2);
    EXPECT_EQ(host.social.initCalls(), 1);
    EXPECT_EQ(host.social.activations(), 4);
}

TEST(AnalyticsEventsHandler, FailedSocialInitialisationIsLoggedAndRetried) {
    test::ServiceHost host;
    // Must come before the front is created, because creation already asks the social service to
    // initialise.
    host.social.failNextInit();
    host.world.createObject("Analytics").add<AnalyticsEventsHandler>();
    EXPECT_THAT(host.entries("error:"), ElementsAre("error: Failed to Initialize the social SDK"));
    EXPECT_FALSE(host.social.isInitialised());
    auto* front = AnalyticsEventsHandler::instance.get();
    front->LevelStart(3); // handed over all the same
    EXPECT_THAT(host.entries("social Level"), ElementsAre("social Level Started {\"Start\":\"3\"}"));
    host.frames(1); // the first frame asks again, and this time it succeeds
    EXPECT_EQ(host.social.initCalls(), 2);
    // Activation follows a successful initialisation, so the failed first try adds nothing to the
    // count.
    EXPECT_EQ(host.social.activations(), 1);
}

TEST(AnalyticsEventsHandler, WithoutServicesNothingBreaksAndEachMissingOneIsReportedOnce) {
    World world;
    std::vector<std::string> lines;
    world.log().addSink([&lines](LogLevel level, std::string_view text) {
        if (level == LogLevel::Error) lines.emplace_back(text);
    });
    world.createObject("Analytics").add<AnalyticsEventsHandler>();
    world.createObject("Stats").add<StatisticsEventSystem>();
    world.createObject("Level").add<LevlEvent>();
    for (int i = 0; i < 3; ++i)
        world.frame(0.02f);
    // Uses the missing analytics service once more after three frames; the list below still has a
    // single line for it.
    AnalyticsEventsHandler::instance->SendEventEnd(1, std::nullopt, 1, 0, "Win", 1);
    EXPECT_THAT(lines, ElementsAre("AdsSdk service is not installed; its calls are skipped",
                                   "SocialSdk service is not installed; its calls are skipped",
                                   "MobileAnalytics service is not installed; its calls are skipped"));
}

} // namespace
} // namespace casework

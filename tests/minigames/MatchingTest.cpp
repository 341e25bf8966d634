// The matching games: identikit line-up and fingerprint comparison.
#include "casework/minigames/FingerprintComparison.h"
#include "casework/minigames/Identikit.h"

#include "MinigameFixture.h"
#include "casework/engine/ui/UiButton.h"
#include "casework/engine/ui/UiImage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace casework {
namespace {

using ::testing::ElementsAre;

/// A cell on `o` whose OnCorrect / OnWrong poke "<tag>Right" / "<tag>Wrong".
Cell& makeCell(World& world, SceneObject& o, const std::string& tag) {
    auto* button = o.add<UiButton>();
    auto* image = o.add<UiImage>();
    auto* cell = o.add<Cell>();
    // Identikit uses such cells as templates, and each copy's Image must lead to the copy's own
    // image: rightIndex() and the sprite checks read the copies through it.
    cell->Button = Ref<UiButton>(button);
    cell->Image = Ref<UiImage>(image);
    // Copies of one template share its recorders, so a click on whichever wrong suspect is logged
    // as "OtherWrong.Poke".
    cell->OnCorrect = test::pokes(test::recorderNamed(world, tag + "Right"));
    cell->OnWrong = test::pokes(test::recorderNamed(world, tag + "Wrong"));
    return *cell;
}

// Owns the sprites that the scenes refer to by raw pointer. Each sits in its own allocation, so
// the pointers handed out stay valid when the vector grows, and tests can tell sprites apart by
// address.
struct Sprites {
    std::vector<std::unique_ptr<Sprite>> all;
    const Sprite* make(const std::string& name) {
        all.push_back(std::make_unique<Sprite>());
        all.back()->name = name;
        return all.back().get();
    }
};

/// Builds an identikit with `n` wrong suspects and `authored` authored children of the line-up.
struct IdentikitScene {
    World world;
    Sprites sprites;
    IdentikitSettings settings;
    Identikit* kit = nullptr;
    SceneObject* lineUp = nullptr;
    SceneObject* signs = nullptr;

    IdentikitScene(std::uint64_t seed, int n, int authored = 0, int signCount = 0)
        : world(WorldSettings{.seed = seed}) {
        // The templates get an odd position here and an odd scale below, so that the
        // reset-placement test fails if a copy keeps its template's transform.
        SceneObject& rightT = world.createTemplate("RightCell");
        rightT.setLocalPosition({5, 5, 5});
        settings.Prefab = Ref<Cell>(&makeCell(world, rightT, "Suspect"));
        settings.Sprite = sprites.make("suspect");
        SceneObject& wrongT = world.createTemplate("WrongCell");
        wrongT.setLocalScale({3, 3, 3});
        Ref<Cell> wrong(&makeCell(world, wrongT, "Other"));
        // The wrong suspects share one template and differ only in their sprite, which is how a
        // test tells them apart in the line-up.
        for (int i = 0; i < n; ++i)
            settings.Detainees.push_back({sprites.make("d" + std::to_string(i)), wrong});
        SceneObject& signT = world.createTemplate("Sign");
        signT.add<UiImage>();
        for (int i = 0; i < signCount; ++i)
            settings.Signs.push_back(
                {sprites.make("s" + std::to_string(i)), Ref<UiImage>(signT.get<UiImage>())});
        signs = &world.createObject("Signs");
        lineUp = &world.createObject("LineUp");
        // Authored children are in the line-up before the kit runs, so they already hold sibling
        // places when the cells are added.
        for (int i = 0; i < authored; ++i)
            world.createObject("Authored" + std::to_string(i), lineUp);
        SceneObject& host = world.createObject("Kit");
        // The host stays inactive until the fields are filled, so the kit does not start with them
        // unset. Activation and one frame then let it build.
        host.setActive(false);
        kit = host.add<Identikit>();
        kit->Signs = Ref<SceneObject>(signs);
        kit->Detainees = Ref<SceneObject>(lineUp);
        kit->IdentikitSettings = &settings;
        kit->OnEndEvent.subscribe<&test::Recorder::Poke>(&test::recorderNamed(world, "End"));
        host.setActive(true);
        world.frame(0.02f);
        // Drops whatever was logged during setup, so tests see only the pokes their own clicks
        // cause.
        test::journal().clear();
    }
    /// Sibling index of the right suspect's cell.
    int rightIndex() const {
        // The right cell is recognised by its sprite, which no detainee shares. Authored children
        // have no Cell and are passed over, but they still count in the index returned; -1 means
        // that no cell shows the suspect.
        for (std::size_t i = 0; i < lineUp->childCount(); ++i) {
            const Cell* c = lineUp->child(i)->get<Cell>();
            if (c && c->Image->sprite == settings.Sprite) return static_cast<int>(i);
        }
        return -1;
    }
};

// With n wrong suspects there are n + 1 cells, and the right one lands in places 0 to n - 2, or at
// 0 when n is below 3. For n = 6 that is 0 to 4 out of seven cells, so never the last two.
TEST(IdentikitTest, RightSuspectTakesOneOfTheFirstNMinusOnePlacesOverManySeeds) {
    for (int n : {0, 1, 2, 3, 6}) {
        std::set<int> seen;
        for (std::uint64_t seed = 1; seed <= 150; ++seed) {
            IdentikitScene s(seed, n);
            ASSERT_EQ(s.lineUp->childCount(), static_cast<std::size_t>(n + 1));
            seen.insert(s.rightIndex());
        }
        std::set<int> allowed;
        // n must stay signed here: for n = 0 the expression is max(1, -1) = 1, which leaves place
        // 0 allowed.
        for (int k = 0; k < std::max(1, n - 1); ++k)
            allowed.insert(k);
        EXPECT_EQ(seen, allowed) << "n = " << n; // every allowed place is reached, no other
    }
}

// Four wrong suspects, the right one and two authored children make seven. The right cell's place
// is drawn from the first 4 - 1 = 3 of the whole sibling order, so it can land before, between or
// just after the authored children.
TEST(IdentikitTest, AuthoredChildrenCountInTheSiblingOrder) {
    std::set<int> seen;
    for (std::uint64_t seed = 1; seed <= 100; ++seed) {
        IdentikitScene s(seed, 4, 2);
        ASSERT_EQ(s.lineUp->childCount(), 7u);
        const int right = s.rightIndex();
        seen.insert(right);
        std::vector<std::string> others;
        // With the right cell taken out, the rest must keep their order: authored children first,
        // then the copies, which carry their template's name.
        for (std::size_t i = 0; i < s.lineUp->childCount(); ++i)
            if (static_cast<int>(i) != right) others.push_back(s.lineUp->child(i)->name());
        EXPECT_THAT(others, ElementsAre("Authored0", "Authored1", "WrongCell", "WrongCell", "WrongCell",
                                        "WrongCell"));
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
}

TEST(IdentikitTest, BuildsSignsAndCellsAtResetPlacementAndPicksFireTheirLists) {
    IdentikitScene s(3, 3, 0, 2);
    ASSERT_EQ(s.signs->childCount(), 2u);
    EXPECT_EQ(s.signs->child(1)->get<UiImage>()->sprite, s.settings.Signs[1].Sprite);
    for (const auto& c : s.lineUp->children()) {
        EXPECT_EQ(c->localPosition(), glm::vec3(0));
        EXPECT_EQ(c->localScale(), glm::vec3(1));
    }
    const int right = s.rightIndex();
    ASSERT_GE(right, 0);
    // Takes some cell other than the right one: child 0, or child 1 when the right suspect is at
    // 0. With three wrong suspects both exist.
    UiButton* wrongButton = s.lineUp->child(right == 0 ? 1 : 0)->get<UiButton>();
    // A wrong pick fires its list on each click and never ends the step, so two clicks give two
    // pokes and no "End.Poke".
    wrongButton->click();
    wrongButton->click();
    EXPECT_THAT(test::poked(), ElementsAre("OtherWrong.Poke", "OtherWrong.Poke"));
    test::journal().clear();
    s.lineUp->child(static_cast<std::size_t>(right))->get<UiButton>()->click();
    EXPECT_THAT(test::poked(), ElementsAre("SuspectRight.Poke", "End.Poke")); // OnCorrect before the end
    // The sprites shown: the detainees' in list order around the right suspect.
    std::vector<const Sprite*> shown;
    for (const auto& c : s.lineUp->children())
        shown.push_back(c->get<Cell>()->Image->sprite);
    // Removing the right suspect's sprite leaves the detainees', which must still follow the order
    // of settings.Detainees.
    shown.erase(shown.begin() + right);
    EXPECT_THAT(shown, ElementsAre(s.settings.Detainees[0].Sprite, s.settings.Detainees[1].Sprite,
                                   s.settings.Detainees[2].Sprite));
}

TEST(IdentikitTest, MissingTemplateIsLoggedAndNothingIsBuilt) {
    World world;
    test::LogCapture logs(world.log());
    IdentikitSettings settings;
    // Neither this detainee nor the settings themselves have a Prefab. Both gaps must be logged,
    // the settings' own first, so the check does not stop at the first one found.
    settings.Detainees.push_back({nullptr, Ref<Cell>()});
    SceneObject& lineUp = world.createObject("LineUp");
    SceneObject& host = world.createObject("Kit");
    host.setActive(false);
    auto* kit = host.add<Identikit>();
    kit->Signs = Ref<SceneObject>(&world.createObject("Signs"));
    kit->Detainees = Ref<SceneObject>(&lineUp);
    kit->IdentikitSettings = &settings;
    host.setActive(true);
    world.frame(0.02f);
    EXPECT_EQ(lineUp.childCount(), 0u);
    EXPECT_THAT(logs.lines,
                ElementsAre("error: Identikit on \"Kit\": IdentikitSettings.Prefab is missing",
                            "error: Identikit on \"Kit\": IdentikitSettings.Detainees[0].Prefab is missing"));
}

/// A comparison of `frames` frames over a pool of `prints` prints.
struct PrintScene {
    World world;
    Sprites sprites;
    // The game holds raw pointers to these settings, so each is allocated on its own and keeps its
    // address while the pool grows.
    std::vector<std::unique_ptr<PrintSettings>> pool;
    std::vector<Cell*> frames;
    FingerprintComparison* game = nullptr;
    UiImage* main = nullptr;

    PrintScene(std::uint64_t seed, int frameCount, int printCount) : world(WorldSettings{.seed = seed}) {
        SceneObject& host = world.createObject("Prints");
        host.setActive(false);
        game = host.add<FingerprintComparison>();
        main = world.createObject("Main").add<UiImage>();
        // A sprite outside the pool: if the main frame still shows it, the game has set nothing
        // up.
        main->sprite = sprites.make("authored");
        game->MainFrame = Ref<UiImage>(main);
        for (int i = 0; i < printCount; ++i) {
            pool.push_back(std::make_unique<PrintSettings>());
            // Each print has its own pair of sprites, so the Normal sprite in a frame is enough
            // for shownIn() to find the print it belongs to.
            pool.back()->Normal = sprites.make("n" + std::to_string(i));
            pool.back()->Defect = sprites.make("d" + std::to_string(i));
            game->Prints.push_back(pool.back().get());
        }
        for (int i = 0; i < frameCount; ++i) {
            // Unlike the identikit's templates, these cells are live objects in the scene, and
            // each has its own tag so that a poke names the frame clicked.
            frames.push_back(
                &makeCell(world, world.createObject("F" + std::to_string(i)), "F" + std::to_string(i)));
            game->Frames.emplace_back(frames.back());
        }
        game->OnEndEvent.subscribe<&test::Recorder::Poke>(&test::recorderNamed(world, "End"));
        host.setActive(true);
        world.frame(0.02f);
        test::journal().clear();
    }
    // Looks at Normal sprites only, so a frame that shows a Defect, or no pool sprite at all,
    // gives nullptr.
    const PrintSettings* shownIn(const Cell& c) const {
        for (const auto& p : pool)
            if (p->Normal == c.Image->sprite) return p.get();
        return nullptr;
    }
};

// The pools range from just as many prints as frames to more than twice as many. The answer may be
// in each frame but the last, so four frames allow 0 to 2, while one or two frames allow only 0.
TEST(FingerprintTest, DistinctPrintsAnAnswerNeverLastAndTheMainFrameShowingItsDefect) {
    struct Case {
        int frames, prints;
    };
    for (const Case c : {Case{1, 1}, Case{2, 2}, Case{2, 5}, Case{4, 4}, Case{4, 9}}) {
        std::set<int> answers;
        for (std::uint64_t seed = 1; seed <= 120; ++seed) {
            PrintScene s(seed, c.frames, c.prints);
            std::set<const PrintSettings*> dealt;
            for (Cell* f : s.frames)
                dealt.insert(s.shownIn(*f));
            // As many different prints as frames means that none was dealt twice. A single blank
            // frame would add nullptr as one more distinct entry and pass that check, hence the
            // next one.
            ASSERT_EQ(dealt.size(), static_cast<std::size_t>(c.frames));
            ASSERT_EQ(dealt.count(nullptr), 0u);
            // Find the answer by clicking: exactly one frame ends the step.
            int answer = -1;
            // Clicks go on after the answer is found, so a second frame that ended the step would
            // trip the check that `answer` is still -1.
            for (int i = 0; i < c.frames; ++i) {
                // Cleared before each click, so the counts and the order below belong to this
                // frame alone.
                test::journal().clear();
                s.frames[static_cast<std::size_t>(i)]->Button->click();
                const std::string tag = "F" + std::to_string(i);
                if (test::count("End.Poke") == 1) {
                    EXPECT_EQ(answer, -1);
                    answer = i;
                    // The order is the reverse of the identikit's, where the cell's OnCorrect
                    // comes before the end.
                    EXPECT_THAT(test::poked(), ElementsAre("End.Poke", tag + "Right.Poke")); // end first
                } else {
                    EXPECT_THAT(test::poked(), ElementsAre(tag + "Wrong.Poke"));
                }
            }
            ASSERT_GE(answer, 0);
            answers.insert(answer);
            // The frames show Normal sprites and the main frame the Defect of one of those prints,
            // which must be the same print that the winning click belongs to.
            EXPECT_EQ(s.main->sprite, s.shownIn(*s.frames[static_cast<std::size_t>(answer)])->Defect);
        }
        std::set<int> allowed;
        // Two frames give max(1, 1) = 1, so only place 0; a single frame gives max(1, 0) = 1 and
        // is then the answer although it is also the last.
        for (int k = 0; k < std::max(1, c.frames - 1); ++k)
            allowed.insert(k);
        EXPECT_EQ(answers, allowed) << c.frames << " frames";
    }
}

TEST(FingerprintTest, FewerPrintsThanFramesLogsAndSetsNothingUp) {
    World world;
    test::LogCapture logs(world.log());
    SceneObject& host = world.createObject("Prints");
    host.setActive(false);
    auto* game = host.add<FingerprintComparison>();
    Sprite authored;
    auto* main = world.createObject("Main").add<UiImage>();
    main->sprite = &authored;
    game->MainFrame = Ref<UiImage>(main);
    PrintSettings one;
    // One print for the two frames below, one short of what a deal without repeats needs.
    game->Prints = {&one};
    Cell& a = makeCell(world, world.createObject("A"), "A");
    Cell& b = makeCell(world, world.createObject("B"), "B");
    game->Frames = {Ref<Cell>(&a), Ref<Cell>(&b)};
    host.setActive(true);
    world.frame(0.02f);
    EXPECT_THAT(logs.lines, ElementsAre("error: Prints are less than frames"));
    EXPECT_EQ(main->sprite, &authored);
    // With no listener on either button a click has no effect, so the failed setup cannot end the
    // step or fire a cell's lists.
    EXPECT_EQ(a.Button->listenerCount() + b.Button->listenerCount(), 0u);
}

TEST(FingerprintTest, FrameListedTwiceKeepsShowingTheFirstPrintDealtToIt) {
    World world;
    test::LogCapture logs(world.log());
    SceneObject& host = world.createObject("Prints");
    host.setActive(false);
    auto* game = host.add<FingerprintComparison>();
    auto* main = world.createObject("Main").add<UiImage>();
    game->MainFrame = Ref<UiImage>(main);
    Sprites sprites;
    // Sized once and never grown, because the game keeps the addresses of its elements. Three
    // prints cover all three list entries, so the shortage error does not come into play.
    std::vector<PrintSettings> pool(3);
    for (std::size_t i = 0; i < pool.size(); ++i) {
        pool[i].Normal = sprites.make("n" + std::to_string(i));
        pool[i].Defect = sprites.make("d" + std::to_string(i));
        game->Prints.push_back(&pool[i]);
    }
    Cell& a = makeCell(world, world.createObject("A"), "A");
    Cell& b = makeCell(world, world.createObject("B"), "B");
    // A is listed first and last, so a second deal to it would replace its sprite while the main
    // frame still showed the defect of the first print.
    game->Frames = {Ref<Cell>(&a), Ref<Cell>(&b), Ref<Cell>(&a)};
    host.setActive(true);
    world.frame(0.02f);
    // Two distinct frames: the answer is the first, A; what A shows must match the main frame's defect.
    ASSERT_EQ(game->PrintsAndFrames.size(), 2u);
    // printOf() gives the print on record for A. The cell's sprite and the main frame are both
    // compared with it, so the record, the picture and the answer cannot drift apart.
    const PrintSettings* recorded = game->printOf(a);
    ASSERT_NE(recorded, nullptr);
    EXPECT_EQ(a.Image->sprite, recorded->Normal);
    EXPECT_EQ(main->sprite, recorded->Defect);
    EXPECT_THAT(logs.lines, ::testing::Contains(
                                "error: FingerprintСomparison on \"Prints\": frame \"A\" is listed twice"));
    test::journal().clear();
    b.Button->click(); // one wrong listener per distinct frame
    EXPECT_THAT(test::poked(), ElementsAre("BWrong.Poke"));
}

// With no frames there is no answer to choose, even though three prints are at hand: the main
// frame keeps its sprite and no pairs are recorded.
TEST(FingerprintTest, NoFramesSetsNothingUp) {
    PrintScene s(1, 0, 3);
    EXPECT_EQ(s.main->sprite->name, "authored");
    EXPECT_TRUE(s.game->PrintsAndFrames.empty());
}

} // namespace
} // namespace casework

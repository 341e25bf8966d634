/*
 * Walks the built scenes of a game and lists what a run could reach in them. For one scene after
 * another, `of` has the game inspect the scene and passes its built components to a SceneItems,
 * which picks a handler by component type and appends items to that scene's story. Routes are
 * collected in the same walk, into one list for the whole game. The keys go through coverageKey
 * and routeKey, so the item strings written here have to stay the same as those coverage is
 * recorded under, or reached items would count as unreached.
 */
#include "tool/StoryMap.h"

#include "casework/dialogue/DialogManager.h"
#include "casework/engine/math/Utf.h"
#include "casework/loader/Game.h"
#include "casework/loader/SceneReader.h"
#include "casework/minigames/CheckScript.h"
#include "casework/minigames/Evidence.h"
#include "casework/minigames/FingerprintСomparison.h"
#include "casework/minigames/Identikit.h"
#include "casework/minigames/Paint.h"
#include "casework/minigames/Pulse.h"
#include "casework/progress/ScenesManager.h"
#include "casework/scenario/EventsSystem.h"
#include "tool/CoverageRecorder.h"

#include <fmt/format.h>

namespace casework {
namespace {

// Dumping the text as a JSON string escapes quotes and line breaks, so a label stays on one line:
// He said "no" becomes "He said \"no\"".
std::string inQuotes(std::string_view text) {
    return Json(std::string(text)).dump();
}

// A speech as a writer recognises it: its first words.
std::string opening(const std::u16string& text) {
    // Counted in UTF-16 units, before the conversion to UTF-8: a speech of 32 units is shown
    // whole, one of 33 is cut to 32 and gets "...".
    constexpr std::size_t kShown = 32;
    std::string out = utf16ToUtf8(std::u16string_view(text).substr(0, kShown));
    return inQuotes(text.size() > kShown ? out + "..." : out);
}

class SceneItems {
public:
    explicit SceneItems(SceneStory& out) : out_(out) {}

    // A component goes to the first type that matches and to no other; one of an unlisted type
    // adds nothing.
    void add(const Component& c) {
        if (c.is<EventsSystem>()) return entries(static_cast<const EventsSystem&>(c));
        if (c.is<DialogManager>()) return dialogues(static_cast<const DialogManager&>(c));
        if (c.is<CheckScript>()) return outcomes(c, {"won", "lost"});
        if (c.is<Evidence>()) return outcomes(c, {"won", "lost"});
        if (c.is<Paint>()) return outcomes(c, {"won"});
        if (c.is<Pulse>()) return outcomes(c, {"won", "missed", "skipped"});
        if (c.is<Identikit>()) return lineUp(static_cast<const Identikit&>(c));
        if (c.is<FingerprintСomparison>()) return prints(static_cast<const FingerprintСomparison&>(c));
    }

private:
    void item(const Component& c, const std::string& item, const char* kind, std::string label) {
        out_.items.push_back({coverageKey(c, item), kind, std::move(label)});
    }
    void entries(const EventsSystem& runner) {
        // The key holds positions and the label holds ids, so two entries with the same id still
        // have separate keys, while moving an entry changes its key. The second entry of the first
        // scenario is Scenarios[0].EventsSettings[1].
        for (std::size_t s = 0; s < runner.Scenarios.size(); ++s)
            for (std::size_t e = 0; e < runner.Scenarios[s].EventsSettings.size(); ++e)
                item(runner, fmt::format("Scenarios[{}].EventsSettings[{}]", s, e), "entry",
                     fmt::format("entry {} of scenario {}",
                                 inQuotes(runner.Scenarios[s].EventsSettings[e].id),
                                 inQuotes(runner.Scenarios[s].id)));
    }
    void dialogues(const DialogManager& m) {
        for (std::size_t d = 0; d < m.Dialogs.size(); ++d) {
            const DialogManager::Dialog& dialog = m.Dialogs[d];
            const std::string at = fmt::format("Dialogs[{}]", d);
            item(m, at, "dialogue", "dialogue " + inQuotes(dialog.id));
            for (std::size_t k = 0; k < dialog.Speechs.size(); ++k)
                item(m, fmt::format("{}.Speechs[{}]", at, k), "speech",
                     fmt::format("speech {} of {}: {}", k, inQuotes(dialog.id),
                                 opening(dialog.Speechs[k].Text)));
            for (std::size_t k = 0; k < dialog.Answers.size(); ++k)
                item(m, fmt::format("{}.Answers[{}]", at, k), "answer",
                     fmt::format("answer {} of {} ({})", inQuotes(dialog.Answers[k].Text),
                                 inQuotes(dialog.id), answerKind(m, dialog.Answers[k])));
        }
    }
    // An ad answer is "ad" even when its next dialogue waits for an event. Otherwise one dialogue
    // with the wanted id and an Event is enough for "gated"; an id that matches no dialogue gives
    // "plain".
    static const char* answerKind(const DialogManager& m, const DialogManager::Answer& a) {
        if (a.Type == DialogManager::Answer::TypeAnswer::AnswerWithAdvertising) return "ad";
        for (const auto& d : m.Dialogs)
            if (d.id == a.IDNextDialog && d.Event) return "gated";
        return "plain";
    }
    void outcomes(const Component& c, std::initializer_list<const char*> names) {
        for (const char* name : names)
            item(c, name, "outcome", fmt::format("{} {}", c.type().name, name));
    }
    void lineUp(const Identikit& identikit) {
        outcomes(identikit, {"won"});
        // Winning is listed before this check, so an Identikit without settings still has its
        // "won" item; just the wrong picks need the settings.
        if (!identikit.IdentikitSettings) return;
        for (std::size_t d = 0; d < identikit.IdentikitSettings->Detainees.size(); ++d)
            item(identikit, fmt::format("wrong Detainees[{}]", d), "outcome",
                 fmt::format("Identikit wrong pick: detainee {}", d));
    }
    void prints(const FingerprintСomparison& game) {
        outcomes(game, {"won"});
        for (std::size_t f = 0; f < game.Frames.size(); ++f)
            item(game, fmt::format("wrong Frames[{}]", f), "outcome",
                 fmt::format("{} wrong pick: frame {}", game.type().name, f));
    }

    SceneStory& out_;
};

} // namespace

const std::vector<StoryKind>& storyKinds() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. The names must match the kind strings that SceneItems passes to item().
    static const std::vector<StoryKind> kinds = {{"entry", "entries"},
                                                 {"dialogue", "dialogues"},
                                                 {"speech", "speeches"},
                                                 {"answer", "answers"},
                                                 {"outcome", "outcomes"}};
    return kinds;
}

StoryMap StoryMap::of(const Game& game) {
    StoryMap map;
    for (int index = 0; index < static_cast<int>(game.sceneNames().size()); ++index) {
        // This reference into the vector holds until the next emplace_back, which comes only after
        // inspect has returned.
        SceneStory& scene = map.scenes.emplace_back();
        scene.name = game.sceneNames()[static_cast<std::size_t>(index)];
        game.inspect(index, [&](const SceneModel& model, const SceneReader& reader) {
            SceneItems items(scene);
            for (const auto& node : model.objects) {
                if (node->isTemplate) continue;
                for (std::size_t i = 0; i < node->components.size(); ++i) {
                    const Component* c = reader.built(*node, i);
                    if (!c) continue;
                    items.add(*c);
                    if (!c->is<ScenesManager>()) continue;
                    const auto& routing = static_cast<const ScenesManager&>(*c);
                    // An empty target means no route. Targets are not compared, so two fields
                    // naming the same scene give the route twice.
                    for (const std::string& to : {routing.NextLevel, routing.AdditionalSceneId})
                        if (!to.empty()) map.routes.push_back(routeKey(scene.name, to));
                }
            }
        });
    }
    return map;
}

} // namespace casework

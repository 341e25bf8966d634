/*
 * Answers a host's questions about the running scene by one of two routes: a depth-first walk from
 * the world's roots, or the world's lists of live components, filtered by type and sorted back
 * into scene order. The lists cost what is live rather than the size of the scene, so the walks
 * are left for lookups that need inactive objects or have no sorted list to start from. Answer
 * buttons are joined to their dialogue records by panel and label. PathLookup and RunnerLook keep
 * results between calls and compare the world's change counters before reusing them. The last two
 * functions write and read quoted text.
 */
#include "tool/SceneQuery.h"

#include "casework/dialogue/AnswerButton.h"
#include "casework/dialogue/DialogManager.h"
#include "casework/engine/camera/Camera.h"
#include "casework/engine/core/Reflection.h"
#include "casework/engine/core/SceneScript.h"
#include "casework/engine/core/World.h"
#include "casework/engine/ui/UiButton.h"
#include "casework/engine/ui/UiRect.h"
#include "casework/engine/ui/UiText.h"
#include "casework/progress/Item.h"
#include "casework/scenario/EventsSystem.h"
#include "casework/scenario/TapToContinue.h"

#include <algorithm>

namespace casework::scene_query {
namespace {

// An object being destroyed cuts off its whole subtree, even children whose own flags are still
// clear. Children are read after the visit returns, so the walk sees what the visit did to them.
void walk(SceneObject& object, const std::function<void(SceneObject&)>& visit) {
    if (object.destroyed() || object.destroyPending()) return;
    visit(object);
    for (const Ref<SceneObject>& child : object.children())
        if (child) walk(*child, visit);
}

// Stops at the first object that is not live, so nothing below it is tested or visited.
void walkLive(SceneObject& object, const std::function<void(SceneObject&)>& visit) {
    if (!live(object)) return;
    visit(object);
    for (const Ref<SceneObject>& child : object.children())
        if (child) walkLive(*child, visit);
}

// The scripts of type T in T's live list (T's describe(), or its base's, asks for one; a base's list holds
// its other subclasses too).
template <class T>
void liveOfType(const World& world, std::vector<const T*>& out) {
    // Emptied first, because callers pass the same vector again on each refresh and old pointers
    // must not survive in it.
    out.clear();
    for (const Component* c : world.liveComponents<T>())
        if (c->is<T>()) out.push_back(static_cast<const T*>(c));
}

// The first component of type T of each live object that has one, from T's live list, in scene order (what
// a walk over the scene would find, for the cost of what is live).
template <class T>
std::vector<T*> liveInOrder(World& world) {
    std::vector<T*> out;
    // The comparison with get<T>() leaves one entry for an object that carries several components
    // of type T.
    for (Component* c : world.liveComponents<T>())
        if (c->is<T>() && c->object().get<T>() == c) out.push_back(static_cast<T*>(c));
    // The live list has no promised scene order. With one entry for each object, comparing the
    // objects is enough and no tie arises.
    std::sort(out.begin(), out.end(),
              [](const T* a, const T* b) { return a->object().precedes(b->object()); });
    return out;
}

// The answer record with `label` in a dialogue of `dm` whose panel holds the button, or null.
const DialogManager::Answer* answerIn(const DialogManager& dm, const SceneObject& button,
                                      const std::string& label) {
    // Only a button directly under the panel matches, not one nested deeper. If two answers share
    // a label, the first in the list wins. The result points into the runner's own data, so it is
    // good only while that data stays unchanged.
    for (const DialogManager::Dialog& d : dm.Dialogs)
        if (d.AnswerPanel && button.parent() == d.AnswerPanel.get())
            for (const DialogManager::Answer& a : d.Answers)
                if (a.Text == label) return &a;
    return nullptr;
}

// The answer record behind a button: the one with its label in a dialogue whose panel holds the button.
// The runner that shows it is live, so the live runners are asked first, in scene order; the walk over
// every runner (inactive ones too) is left for a button no live runner knows.
const DialogManager::Answer* answerRecord(World& world, const SceneObject& button, const std::string& label) {
    for (const DialogManager* dm : liveInOrder<DialogManager>(world))
        if (const DialogManager::Answer* a = answerIn(*dm, button, label)) return a;
    const DialogManager::Answer* found = nullptr;
    // The walk cannot be stopped early, so the test on found keeps the first match and turns the
    // remaining visits into no-ops.
    forEachObject(world, [&](SceneObject& o) {
        for (DialogManager* dm : o.getAll<DialogManager>())
            if (!found) found = answerIn(*dm, button, label);
    });
    return found;
}

// True for an object a walk of the scene reaches and finds live: neither it nor an ancestor is being
// destroyed (the walk skips such a subtree), and it is active in the hierarchy.
bool reachedLive(const SceneObject& o) {
    // live() reads the destruction flags of the object alone, so the ancestors' flags have to be
    // checked one by one.
    if (!live(o)) return false;
    for (const SceneObject* p = o.parent(); p; p = p->parent())
        if (p->destroyPending() || p->destroyed()) return false;
    return true;
}

// The live lists that hold mini-games, one type for each (a mini-game's subclasses share its list). Types
// register from static initialisers, before any world asks.
const std::vector<const TypeInfo*>& miniGameLists() {
    // Built once, on the first call, so a type registered after that would not be in it. Types
    // with a negative liveList are left out, and one type stands for each list number: visiting a
    // shared list twice would report its mini-games twice.
    static const std::vector<const TypeInfo*> lists = [] {
        std::vector<const TypeInfo*> out;
        for (const auto& t : TypeRegistry::instance().all())
            if (t->miniGame() && t->liveList >= 0 &&
                std::none_of(out.begin(), out.end(),
                             [&](const TypeInfo* seen) { return seen->liveList == t->liveList; }))
                out.push_back(t.get());
        return out;
    }();
    return lists;
}

} // namespace

SceneObject* PathLookup::find(const World& world) {
    // A null result is kept like any other, so a path that names nothing is not searched for again
    // until a counter moves. The first call cannot match, because world_ starts out null.
    if (world_ == &world && live_ == world.liveVersion() && created_ == world.objectsCreated() &&
        destroyed_ == world.objectsDestroyed())
        return found_;
    world_ = &world;
    live_ = world.liveVersion();
    created_ = world.objectsCreated();
    destroyed_ = world.objectsDestroyed();
    found_ = world.findByPath(path_);
    return found_;
}

// Covers the object's own destruction flags only; an ancestor that is being destroyed is not
// noticed here.
bool live(const SceneObject& o) {
    return o.activeInHierarchy() && !o.destroyPending() && !o.destroyed();
}

void forEachObject(World& world, const std::function<void(SceneObject&)>& visit) {
    for (SceneObject* root : world.roots())
        if (root) walk(*root, visit);
}

void forEachLiveObject(World& world, const std::function<void(SceneObject&)>& visit) {
    for (SceneObject* root : world.roots())
        if (root) walkLive(*root, visit);
}

// A button needs both a UiButton and a label text to be listed. When no answer record is found it
// is still listed, with love at 0 and withAd false.
std::vector<ShownAnswer> shownAnswers(World& world) {
    std::vector<ShownAnswer> out;
    for (AnswerButton* labels : liveInOrder<AnswerButton>(world)) {
        SceneObject& o = labels->object();
        UiButton* button = o.get<UiButton>();
        if (!button || !labels->Text) continue;
        ShownAnswer a;
        a.text = labels->Text->textUtf8();
        if (const DialogManager::Answer* record = answerRecord(world, o, a.text)) {
            a.love = record->AddingScaleLove;
            a.withAd = record->Type == DialogManager::Answer::TypeAnswer::AnswerWithAdvertising;
        }
        a.path = o.indexedPath();
        a.button = button;
        out.push_back(std::move(a));
    }
    return out;
}

std::vector<std::string> pressableButtons(World& world) {
    std::vector<std::string> out;
    for (const SceneObject* o : pressableButtonObjects(world))
        out.push_back(o->indexedPath());
    return out;
}

// Either a listener or a binding in onClick is enough to count as having something to press.
std::vector<const SceneObject*> pressableButtonObjects(World& world) {
    std::vector<const SceneObject*> out;
    for (const UiButton* b : liveInOrder<UiButton>(world)) {
        const SceneObject& o = b->object();
        if (!o.get<AnswerButton>() && b->interactable &&
            (b->listenerCount() > 0 || !b->onClick.bindings.empty()))
            out.push_back(&o);
    }
    return out;
}

// A UI node returns at once, with no camera, screen bounds or liveness check. For other objects
// each usable camera costs a projection and a raycast.
std::optional<glm::vec2> screenPoint(World& world, const SceneObject& object) {
    if (object.get<UiRect>()) return glm::vec2(object.position());
    std::vector<const Camera*> cameras;
    for (Component* c : world.liveComponents<Camera>())
        if (static_cast<Camera*>(c)->enabled) cameras.push_back(static_cast<const Camera*>(c));
    const Camera* main = world.mainCamera();
    // Exactly one of the two being the main camera decides the order; otherwise scene order does.
    // With no main camera both tests are false, and scene order alone remains.
    std::sort(cameras.begin(), cameras.end(), [main](const Camera* a, const Camera* b) {
        if ((a == main) != (b == main)) return a == main;
        return a->object().precedes(b->object());
    });
    const glm::vec2 screen(world.screenSize());
    std::optional<glm::vec2> seen;
    for (const Camera* camera : cameras) {
        const std::optional<glm::vec2> p = camera->worldToScreenPoint(object.position());
        // The bounds are inclusive, so a point exactly on the right or top edge still counts as on
        // screen.
        if (!p || p->x < 0 || p->y < 0 || p->x > screen.x || p->y > screen.y) continue;
        const auto hit = world.raycast(camera->screenPointToRay(*p));
        // The ray must hit this very object; a hit on its child does not count. A blocked point is
        // remembered only from the first camera that gave one, as the fallback.
        if (hit && hit->object == &object) return p;
        if (!seen) seen = p;
    }
    return seen;
}

// For example, "Hi <color=#ffffff00>there</color>" gives "Hi ", while the same text with alpha ff
// gives "Hi there". In the 17-character tag the alpha digits sit at positions 14 and 15. A
// six-digit colour has a shorter tag, so it is never taken as hidden.
std::string visibleText(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text.substr(i, 7) == "<color=") {
            const std::size_t close = text.find('>', i);
            // An opening tag that is cut off before its '>' ends the output there, and the rest of
            // the text is dropped.
            if (close == std::string_view::npos) break;
            const std::string_view tag = text.substr(i, close + 1 - i);
            // "<color=#rrggbbaa>" with alpha 00 hides what it holds, up to its "</color>".
            const bool hidden = tag.size() == 17 && tag.substr(14, 2) == "00";
            i = close + 1;
            if (hidden) {
                // The span ends at the first "</color>", whose 8 characters are skipped too.
                // Without one, everything to the end of the text is hidden.
                const std::size_t end = text.find("</color>", i);
                i = end == std::string_view::npos ? text.size() : end + 8;
            }
            continue;
        }
        if (text.substr(i, 8) == "</color>") {
            i += 8;
            continue;
        }
        out += text[i++];
    }
    return out;
}

// Each Kept has its own version, so refreshing one list does not make the other look fresh. The
// returned reference shows new contents after the next refresh.
template <class T>
const std::vector<const T*>& RunnerLook::current(Kept<T>& kept, const World& world) {
    if (kept.world == &world && kept.version == world.liveVersion()) return kept.scripts;
    kept.world = &world;
    kept.version = world.liveVersion();
    liveOfType(world, kept.scripts);
    return kept.scripts;
}

// Only the list of runners is kept; the entry each one is on is read anew at every call. A runner
// with no current entry matches no id.
bool RunnerLook::onEntry(const World& world, std::string_view id) {
    const std::vector<const EventsSystem*>& runners = current(scenarios_, world);
    return std::any_of(runners.begin(), runners.end(),
                       [id](const EventsSystem* r) { return r->CurretEvent && r->CurretEvent->id == id; });
}

bool RunnerLook::inDialogue(const World& world, std::string_view id) {
    const std::vector<const DialogManager*>& runners = current(dialogues_, world);
    return std::any_of(runners.begin(), runners.end(), [id](const DialogManager* d) {
        return d->CurrentlyDialog && d->CurrentlyDialog->id == id;
    });
}

std::vector<OpenMiniGame> openMiniGames(World& world) {
    std::vector<const SceneScript*> open;
    forEachLiveMiniGame(world, [&](const SceneScript& game) {
        if (game.enabled()) open.push_back(&game);
    });
    // The visits come grouped by list, so the order has to be restored. Comparing components
    // rather than objects also settles two mini-games on one object.
    std::sort(open.begin(), open.end(),
              [](const SceneScript* a, const SceneScript* b) { return inSceneOrder(*a, *b); });
    std::vector<OpenMiniGame> out;
    for (const SceneScript* game : open)
        out.push_back({game->type().name, game->object().path(), game->type().miniGame()->ways});
    return out;
}

// The type is checked again for each component because a list can also hold types that are not
// mini-games.
void forEachLiveMiniGame(World& world, const std::function<void(const SceneScript&)>& visit) {
    for (const TypeInfo* type : miniGameLists())
        for (const Component* c : world.liveComponents(*type))
            if (c->type().miniGame() && reachedLive(c->object())) visit(static_cast<const SceneScript&>(*c));
}

// On one object, whichever component is met first decides. Comparing a component with itself gives
// false, which std::sort requires of its ordering.
bool inSceneOrder(const Component& a, const Component& b) {
    if (&a.object() != &b.object()) return a.object().precedes(b.object());
    for (const auto& c : a.object().components()) {
        if (c.get() == &a) return &a != &b;
        if (c.get() == &b) return false;
    }
    return false;
}

// An item hidden behind something still counts, since screenPoint falls back to a blocked point.
std::vector<std::string> tappableItems(World& world) {
    std::vector<std::string> out;
    forEachLiveObject(world, [&](SceneObject& o) {
        if (o.get<Item>() && screenPoint(world, o)) out.push_back(o.indexedPath());
    });
    return out;
}

std::vector<std::string> tapOverlays(World& world) {
    std::vector<std::string> out;
    for (const TapToContinue* t : liveInOrder<TapToContinue>(world))
        if (t->enabled()) out.push_back(t->object().path());
    return out;
}

// Given two spaces and then "a\"b", it returns 8 and sets out to a"b. A backslash before any other
// character is kept as it is. If the closing quote is missing the result is 0, but out already
// holds the partial text.
std::size_t readQuoted(std::string_view text, std::string& out) {
    std::size_t i = text.find_first_not_of(" \t");
    if (i == std::string_view::npos || text[i] != '"') return 0;
    out.clear();
    for (++i; i < text.size(); ++i) {
        if (text[i] == '"') return i + 1;
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) ++i;
        out += text[i];
    }
    return 0;
}

// Backslashes are escaped as well as quotes; otherwise a text ending in one would swallow the
// closing quote when read back.
std::string quote(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace casework::scene_query

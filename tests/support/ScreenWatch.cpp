/*
 * Times speeches by comparing each DialogManager's state with the record kept from the previous
 * call. Each pass gathers the managers from the scene tree, drops records of those gone, then
 * closes a speech that has left before opening a new one. Start and end are read from the world
 * clock at the call, so a skipped frame shifts them.
 */
#include "support/ScreenWatch.h"

#include "casework/engine/core/SceneObject.h"

#include <algorithm>

namespace casework::test {
namespace {

void collect(const SceneObject& object, std::vector<const DialogManager*>& out) {
    for (const DialogManager* m : object.getAll<DialogManager>())
        out.push_back(m);
    for (const Ref<SceneObject>& child : object.children())
        if (child) collect(*child, out);
}

} // namespace

void ScreenWatch::after(const World& world) {
    std::vector<const DialogManager*> managers;
    world.forEachRoot([&](const SceneObject& root) { collect(root, managers); });
    // A manager gone with its scene takes its speech along unmeasured.
    std::erase_if(watched_, [&](const Watched& w) {
        return std::find(managers.begin(), managers.end(), w.manager) == managers.end();
    });
    for (const DialogManager* m : managers) {
        auto it =
            std::find_if(watched_.begin(), watched_.end(), [&](const Watched& w) { return w.manager == m; });
        if (it == watched_.end()) it = watched_.insert(watched_.end(), Watched{m});
        Watched& w = *it;
        const bool typed = m->CurrentlyDialog && m->TextIsPrinted;
        const DialogManager::Dialog* dialog = typed ? m->CurrentlyDialog : nullptr;
        const int speech = typed ? m->IndexSpeech : -1;
        const bool moved = typed && (dialog != w.dialog || speech != w.speech);
        // A set `since` implies that w.dialog is not null and w.speech is a real index.
        if (w.since && (moved || m->CurrentlyDialog != w.dialog || !w.box || !w.box->activeSelf())) {
            const auto& left = w.dialog->Speechs[static_cast<std::size_t>(w.speech)];
            // Going from speech 2 to 3 of one dialogue is no cut; a jump from 2 to 0 is, unless
            // the end delay had run out with the full text showing.
            const bool next = moved && dialog == w.dialog && speech == w.speech + 1;
            const bool done = m->RemainingEndDelay <= 0.0f && w.text && w.text->text() == left.Text;
            shown_.push_back({w.dialog->id, static_cast<std::size_t>(w.speech), world.realTime() - *w.since,
                              !next && !done});
            w.since.reset();
        }
        if (moved) {
            w.since = world.realTime();
            w.box = m->CurrentlyExecutor ? m->CurrentlyExecutor->BlackboardText.get() : nullptr;
            w.text = m->CurrentlyExecutor ? m->CurrentlyExecutor->Text.get() : nullptr;
        }
        // A speech still on screen but no longer typed keeps its record; once it is gone, clearing
        // the record lets the same speech count as new.
        if (typed || !w.since) {
            w.dialog = dialog;
            w.speech = speech;
        }
    }
}

} // namespace casework::test

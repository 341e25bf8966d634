/*
 * Registers the probe type and ties JSON keys to its members, so that scenes can fill the fields
 * and callback lists can call Add by name; state dumps print the fields in the order given here.
 */
#include "LoaderProbe.h"

#include "casework/engine/core/TypeBuilder.h"

namespace casework::test {

CASEWORK_REGISTER(LoaderProbe)

void LoaderProbe::Entry::describe(RecordBuilder<Entry>& r) {
    r.named("LoaderProbe.Entry");
    r.authored("id", &Entry::id).authored("target", &Entry::target).authored("onStart", &Entry::onStart);
}

void LoaderProbe::describe(TypeBuilder<LoaderProbe>& t) {
    t.authored("count", &LoaderProbe::count)
        .authored("speed", &LoaderProbe::speed)
        .authored("next", &LoaderProbe::next);
    t.authored("other", &LoaderProbe::other)
        .authored("label", &LoaderProbe::label)
        .authored("clip", &LoaderProbe::clip);
    t.authored("curve", &LoaderProbe::curve)
        .authored("entries", &LoaderProbe::entries)
        .authored("onDone", &LoaderProbe::onDone);
    // Appears in state dumps, but the scene schema leaves it out.
    t.runtime("seen", &LoaderProbe::seen);
    t.operation("Add", &LoaderProbe::Add);
}

} // namespace casework::test

/*
 * Resolves a dump request to either all static state or one object, optionally with its subtree,
 * and writes each record to the transcript.
 */
#include "tool/DumpRequest.h"

#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/StaticInspector.h"
#include "casework/engine/core/World.h"
#include "casework/host/TranscriptSink.h"
#include "casework/loader/StateDump.h"

#include <fmt/format.h>

namespace casework {

std::string dumpInto(World& world, TranscriptSink& transcript, std::string what) {
    if (what == "statics") {
        for (auto& [name, state] : StaticInspector::describeAll())
            transcript.recordJson("dump", Json{{"statics", name}, {"state", state}});
        return {};
    }
    constexpr std::string_view kSubtree = " subtree";
    // The strict size check leaves a bare " subtree" as a path; "Runner/Quiz subtree" becomes path
    // "Runner/Quiz" with the flag set.
    const bool subtree = what.size() > kSubtree.size() && what.ends_with(kSubtree);
    if (subtree) what.resize(what.size() - kSubtree.size());
    SceneObject* o = world.findByPath(what);
    if (!o) return fmt::format("no object at \"{}\"", what);
    for (const Json& record : dumpObjects(*o, subtree))
        transcript.recordJson("dump", record);
    return {};
}

} // namespace casework

// Lint rules about walks: SetPath must name a path of the mover it calls.
#include "casework/lint/LintRules.h"
#include "casework/staging/MoveManager.h"

namespace casework {
namespace {

const StaticRegistration registered([] {
    LintRules::code({"CW106", "unknown-path", "a SetPath argument names no path of its MoveManager"});
    LintRules::names<MoveManager>("SetPath", "CW106", "path", [](const MoveManager& m, NameIndex& out) {
        for (const auto& p : m.Paths)
            out.add(p.id);
    });
});

} // namespace
} // namespace casework

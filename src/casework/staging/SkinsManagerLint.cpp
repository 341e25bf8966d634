// Lint rules about skins: a SetSkin index that no skin of the list has.
#include "casework/lint/LintRules.h"
#include "casework/staging/SkinsManager.h"

#include <fmt/format.h>

namespace casework {
namespace {

// An index outside Materials leaves the mesh in whatever it wore: the choice the player made shows nothing.
void checkSkins(const SkinsManager& skins, ComponentCheck& check) {
    const auto count = static_cast<long long>(skins.Materials.size());
    for (const Binding* b : check.callsTo(skins, "SetSkin")) {
        if (!b->argument.is_number_integer()) continue;
        const long long index = b->argument.get<long long>();
        if (index >= 0 && index < count) continue;
        check.reportAt(*b, "CW107", ".arg",
                       fmt::format("SetSkin({}) names no skin of its SkinsManager: {}", index,
                                   count == 0 ? std::string("its Materials is empty")
                                              : fmt::format("Materials holds skins 0 to {}", count - 1)),
                       count == 0 ? "add the skins to Materials" : "use an index of Materials");
    }
}

const StaticRegistration registered([] {
    LintRules::code({"CW107", "unknown-skin", "a SetSkin index past the SkinsManager's Materials"});
    LintRules::on<SkinsManager>(checkSkins);
});

} // namespace
} // namespace casework

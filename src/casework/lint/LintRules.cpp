/*
 * Keeps the process-wide tables of lint codes and rules, which registrations fill and the scene
 * checks read. All access goes through registry(), which first runs the registrations still
 * pending, so a reader needs no set-up call.
 */
#include "casework/lint/LintRules.h"

#include <algorithm>
#include <unordered_map>

namespace casework {
namespace {

struct Registry {
    std::vector<LintRules::Code> codes;
    std::vector<LintRules::TypeRule> typeRules;
    std::vector<LintRules::NamedArgument> namedArguments;
    std::unordered_map<const TypeInfo*, LintRules::StepEnd> stepEnds;
};

Registry& registry() {
    // Never destroyed, as the types its rules name (TypeRegistry::instance): a process that ends need not
    // free them.
    static Registry& r = *new Registry;
    // This stays outside the initialiser of `r`: the registrations call code(), on() or names(),
    // which enter registry() again and need `r` to be constructed by then.
    StaticRegistration::runPending(); // the rules are registered at the first look
    return r;
}

} // namespace

void LintRules::code(Code c) {
    registry().codes.push_back(std::move(c));
}

void LintRules::on(const TypeInfo& type, ComponentRule rule) {
    registry().typeRules.push_back({&type, std::move(rule)});
}

void LintRules::names(const TypeInfo& type, std::string operation, std::string code, std::string what,
                      NamesOf names) {
    registry().namedArguments.push_back(
        {&type, std::move(operation), std::move(code), std::move(what), std::move(names)});
}

void LintRules::stepEnd(const TypeInfo& type, StepEnd why) {
    // One entry per type: a second declaration for the same type replaces the first.
    registry().stepEnds[&type] = std::move(why);
}

std::string LintRules::whyNeverEnds(const Component& step, const ComponentCheck& scene) {
    // The lookup is by the step's own type, so a subclass does not inherit its base's entry.
    auto it = registry().stepEnds.find(&step.type());
    return it == registry().stepEnds.end() ? std::string() : it->second(step, scene);
}

std::vector<LintRules::Code> LintRules::codes() {
    // Sorts a copy, leaving the registry in registration order.
    std::vector<Code> out = registry().codes;
    std::sort(out.begin(), out.end(), [](const Code& a, const Code& b) { return a.code < b.code; });
    return out;
}

const std::vector<LintRules::TypeRule>& LintRules::typeRules() {
    return registry().typeRules;
}

const std::vector<LintRules::NamedArgument>& LintRules::namedArguments() {
    return registry().namedArguments;
}

} // namespace casework

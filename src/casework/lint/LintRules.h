#pragma once
// LintRules: the checks that `casework check` runs on the records of a loaded game, registered next to
// the script they are about (see dialogue/DialogManagerLint.cpp), so that a new script brings its own
// rules and codes with no edit here.
//
//   // MoveManagerLint.cpp
//   const StaticRegistration registered([] {
//       LintRules::code({"CW106", "unknown-path", "a path id that no MoveManager defines"});
//       LintRules::names<MoveManager>("SetPath", "CW106", "path",
//           [](const MoveManager& m, NameIndex& out) { for (auto& p : m.Paths) out.add(p.id); });
//       LintRules::on<MoveManager>([](const MoveManager& m, ComponentCheck& check) { ... });
//   });

#include "casework/engine/core/Component.h"
#include "casework/engine/core/StaticRegistration.h"
#include "casework/lint/ComponentCheck.h"
#include "casework/lint/NameIndex.h"

#include <functional>
#include <string>
#include <vector>

namespace casework {

class LintRules {
public:
    /// A finding code with the documentation docs/lint.md must carry for it.
    struct Code {
        std::string code;    ///< "CW104": stable, never reused
        std::string name;    ///< "unknown-entry"
        std::string summary; ///< one line: what the finding means
    };
    using ComponentRule = std::function<void(const Component&, ComponentCheck&)>;
    using NamesOf = std::function<void(const Component& target, NameIndex& out)>;
    /// An operation whose string argument names something its target defines.
    struct NamedArgument {
        const TypeInfo* type;
        std::string operation;
        std::string code;
        std::string what; ///< "dialogue"
        NamesOf names;
    };
    struct TypeRule {
        const TypeInfo* type;
        ComponentRule rule;
    };
    /// Why a scenario step of this type, as authored, can never end (empty: it can, or may).
    using StepEnd = std::function<std::string(const Component& step, const ComponentCheck& scene)>;

    static void code(Code c);
    /// Runs `rule` for every component that is a `type`, after every binding of the scene is known.
    static void on(const TypeInfo& type, ComponentRule rule);
    template <class T>
    static void on(std::function<void(const T&, ComponentCheck&)> rule) {
        on(T::staticType(),
           [rule](const Component& c, ComponentCheck& check) { rule(static_cast<const T&>(c), check); });
    }
    /// Checks every binding of `operation` on a `type` target: its argument must be one of `names`.
    static void names(const TypeInfo& type, std::string operation, std::string code, std::string what,
                      NamesOf names);
    template <class T>
    static void names(std::string operation, std::string code, std::string what,
                      std::function<void(const T&, NameIndex&)> of) {
        names(T::staticType(), std::move(operation), std::move(code), std::move(what),
              [of](const Component& c, NameIndex& out) { of(static_cast<const T&>(c), out); });
    }

    /// Declares how a step of exactly `type` (not its subclasses) ends, for the scenario's rules: a step
    /// whose type declares nothing is taken to end by itself.
    static void stepEnd(const TypeInfo& type, StepEnd why);
    template <class T>
    static void stepEnd(std::function<std::string(const T&, const ComponentCheck&)> why) {
        stepEnd(T::staticType(), [why](const Component& c, const ComponentCheck& scene) {
            return why(static_cast<const T&>(c), scene);
        });
    }
    /// Why `step` can never end, or empty.
    static std::string whyNeverEnds(const Component& step, const ComponentCheck& scene);

    /// Every registered code, sorted by code.
    static std::vector<Code> codes();
    static const std::vector<TypeRule>& typeRules();
    static const std::vector<NamedArgument>& namedArguments();
};

} // namespace casework

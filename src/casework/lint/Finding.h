#pragma once
// Finding: one thing a writer should look at in a game that loads (a dangling id, a branch no one reaches,
// a soft-lock), with its stable code and the place it was written.

#include "casework/engine/core/Reflection.h"
#include "casework/loader/SourcePositions.h"

#include <string>

namespace casework {

enum class Severity { Warning, Error };

struct Finding {
    std::string code; ///< stable: "CW104" (registered with LintRules; see docs/lint.md)
    Severity severity = Severity::Warning;
    std::string file;    ///< as the game names it ("scenes/level1.json")
    SourcePosition at;   ///< of the field; unknown when the value was not written in a file
    std::string path;    ///< object path, component and field ("Runner/EventsSystem.Scenarios[0].id")
    std::string message; ///< what is wrong
    std::string hint;    ///< what would be right ("did you mean "ask"?"); may be empty

    /// Compiler form, which editors and CI annotate: "file:line:col: warning[CW104]: path: message (hint)",
    /// control characters escaped for the terminal.
    std::string text() const;
    /// The parts of that form, for hosts that show them apart: "file:line:col" (or "file"),
    /// "warning[CW104]", and "message (hint)".
    std::string place() const;
    std::string label() const;
    std::string said() const;
    /// {"code", "severity", "file", "line", "column", "path", "message", "hint"}.
    Json json() const;
};

} // namespace casework

#pragma once
// `casework dialogue export|import`: converts a DialogManager's dialogues between the JSON form of a part
// file and a dialogue script (docs/dialogue-script.md), so that existing parts move to scripts without
// retyping, and a script can be pasted back as JSON.
//
//   casework dialogue export examples/demo/parts/dialogue-level1.json > level1.dlg
//   casework dialogue import level1.dlg > dialogs.json    # the "Dialogs" list, as JSON

#include <filesystem>
#include <string>

namespace CLI {
class App;
}

namespace casework {

struct DialogueOptions {
    enum class Action { Export, Import };
    Action action = Action::Export;
    std::filesystem::path file; ///< export: the part (or scene) file; import: the script
    /// export: the id of the object whose DialogManager to write; needed when the file holds several.
    std::string object;
};

/// Adds the `dialogue` command and its verbs to `app`, filling `options`; returns the command.
CLI::App* addDialogueCommand(CLI::App& app, DialogueOptions& options);

/// Runs it: the converted text goes to stdout, problems to stderr. Returns 0; 65 when the file has errors
/// (each printed as file:line:column: message) or holds no (or more than one) DialogManager with a list of
/// dialogues; 66 when it cannot be read; 74 when stdout cannot be written.
int dialogueCommand(const DialogueOptions& options);

} // namespace casework

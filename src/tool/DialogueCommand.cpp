/*
 * Converts dialogues between the JSON list a DialogManager holds and a dialogue script, with the
 * result on stdout and problems on stderr. The callbacks of the two verbs store the choice in
 * DialogueOptions, and dialogueCommand picks exportScript or importScript from it. Export searches
 * the loaded JSON for managers, needs exactly one, and hands its list to DialogueScriptWriter;
 * import loads the script through SourceFiles and prints the resulting list. Both convert
 * everything before printing, so a failed conversion leaves stdout empty.
 */
#include "tool/DialogueCommand.h"

#include "casework/engine/core/JsonText.h"
#include "casework/engine/core/Reflection.h"
#include "casework/loader/DialogueScriptWriter.h"
#include "casework/loader/SourceFiles.h"
#include "tool/Command.h"
#include "tool/ExitCode.h"
#include "tool/Player.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdio>

namespace casework {
namespace {

// dialogs points into the searched JSON, which must outlive it, and is null when the component has
// no Dialogs key.
struct Found {
    const Json* dialogs = nullptr;
    std::string object; // its path, for messages
};

// Every DialogManager (or a type derived from it) in the objects, children and templates of `j`.
void findManagers(const Json& j, const std::string& prefix, std::vector<Found>& out,
                  std::vector<std::string>& ids) {
    // Looked up once, on the first call, so the type has to be registered by then; with a null
    // result nothing matches.
    static const TypeInfo* const manager = TypeRegistry::instance().find("DialogManager");
    for (const char* list : {"objects", "templates", "children"}) {
        if (!j.contains(list) || !j[list].is_array()) continue;
        for (const Json& o : j[list]) {
            if (!o.is_object()) continue;
            const std::string name =
                o.contains("name") && o["name"].is_string() ? o["name"].get<std::string>() : "?";
            const std::string path = prefix + name;
            if (o.contains("components") && o["components"].is_array())
                for (const Json& c : o["components"]) {
                    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
                    const TypeInfo* type = TypeRegistry::instance().find(c["type"].get<std::string>());
                    if (!type || !manager || !type->isA(*manager)) continue;
                    // out and ids grow together, so ids[i] belongs to the object that holds
                    // out[i]. An object without a string id gets an empty entry to keep the two in
                    // step.
                    out.push_back({c.contains("Dialogs") ? &c["Dialogs"] : nullptr, path});
                    ids.push_back(o.contains("id") && o["id"].is_string() ? o["id"].get<std::string>() : "");
                }
            // The path grows with the depth: a manager on Box, a child of Room, is reported as
            // Room/Box.
            findManagers(o, path + "/", out, ids);
        }
    }
}

// The flush belongs to the test because stdout may be buffered, and a full disk can then show up
// only when the data is written out.
bool print(const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
}

int printErrors(const LoadErrors& errors, const std::filesystem::path& file) {
    for (const LoadError& e : errors.list())
        std::fprintf(stderr, "%s\n", e.text().c_str());
    const int code = localeExitCode(errors);
    if (code == exit_code::kCannotOpen)
        std::fprintf(stderr, "casework: cannot read %s\n", file.string().c_str());
    return code;
}

int exportScript(const DialogueOptions& options) {
    // A bare file name has an empty parent path, so it is made absolute before the folder is taken
    // from it.
    const std::filesystem::path file = std::filesystem::absolute(options.file);
    // source comes from files as a plain pointer and managers points into its JSON, so files is
    // kept in scope until the script is written.
    SourceFiles files(file.parent_path());
    LoadErrors errors;
    const SourceFile* source = files.load(file, errors);
    if (!source) return printErrors(errors, options.file);
    std::vector<Found> managers;
    std::vector<std::string> ids;
    findManagers(source->json, "", managers, ids);
    if (!options.object.empty()) {
        std::vector<Found> chosen;
        // An object without an id cannot match, because this filter runs only for a nonempty
        // --object.
        for (std::size_t i = 0; i < managers.size(); ++i)
            if (ids[i] == options.object) chosen.push_back(managers[i]);
        managers = chosen;
    }
    if (managers.size() != 1) {
        std::fprintf(stderr, "%s: %s\n", source->name.c_str(),
                     managers.empty()
                         ? (options.object.empty() ? "no DialogManager in this file"
                                                   : "no DialogManager on an object with this --object id")
                         : "more than one DialogManager; choose one with --object ID");
        return exit_code::kBadData;
    }
    const Found& m = managers.front();
    if (m.dialogs && m.dialogs->is_object()) {
        std::fprintf(stderr, "%s: %s: its dialogues are already a script (%s)\n", source->name.c_str(),
                     m.object.c_str(), m.dialogs->dump().c_str());
        return exit_code::kBadData;
    }
    std::string script, error;
    // A manager without Dialogs is written as an empty list rather than refused.
    if (!DialogueScriptWriter::write(m.dialogs ? *m.dialogs : Json::array(), script, error)) {
        std::fprintf(stderr, "%s: %s/DialogManager.Dialogs%s\n", source->name.c_str(), m.object.c_str(),
                     error.c_str());
        return exit_code::kBadData;
    }
    return print(script) ? exit_code::kDone : exit_code::kIoError;
}

int importScript(const DialogueOptions& options) {
    const std::filesystem::path file = std::filesystem::absolute(options.file);
    SourceFiles files(file.parent_path());
    LoadErrors errors;
    const DialogueScript* script = files.loadScript(file, errors);
    if (!script) return printErrors(errors, options.file);
    return print(jsonText(script->dialogs, 2) + "\n") ? exit_code::kDone : exit_code::kIoError;
}

} // namespace

// The parser and both callbacks keep references to options, so it must outlive parsing. PART and
// SCRIPT share options.file; the callback of the verb given sets action, and require_subcommand(1)
// demands exactly one verb.
CLI::App* addDialogueCommand(CLI::App& app, DialogueOptions& options) {
    CLI::App* cmd = app.add_subcommand(
        "dialogue", "Convert a DialogManager's dialogues between a part file and a dialogue script (.dlg).");
    cmd->require_subcommand(1);
    CLI::App* out = cmd->add_subcommand(
        "export", "Print the dialogues of the DialogManager in PART (a part or scene file) as a script.");
    out->add_option("PART", options.file, "the part or scene file")->required();
    out->add_option("--object", options.object, "the id of the object whose DialogManager to write");
    out->callback([&options] { options.action = DialogueOptions::Action::Export; });
    CLI::App* in = cmd->add_subcommand(
        "import", "Print the dialogues of SCRIPT as the JSON list a DialogManager's \"Dialogs\" holds.");
    in->add_option("SCRIPT", options.file, "the dialogue script (.dlg)")->required();
    in->callback([&options] { options.action = DialogueOptions::Action::Import; });
    return cmd;
}

int dialogueCommand(const DialogueOptions& options) {
    return options.action == DialogueOptions::Action::Export ? exportScript(options) : importScript(options);
}

namespace {

// Owns the options that define binds and run reads, so one object has to serve both calls.
class DialogueCommand final : public Command {
public:
    CLI::App* define(CLI::App& app) override { return addDialogueCommand(app, options_); }
    int run() override { return dialogueCommand(options_); }

private:
    DialogueOptions options_;
};

const CommandRegistration kDialogue{kOrderDialogue, "dialogue",
                                    [] { return std::unique_ptr<Command>(new DialogueCommand); }};

} // namespace

} // namespace casework

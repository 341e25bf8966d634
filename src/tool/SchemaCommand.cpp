// `casework schema`: the JSON Schema of scene, part and manifest files, or the scripts' reference.
#include "casework/engine/core/JsonText.h"
#include "casework/loader/SceneSchema.h"
#include "tool/Command.h"
#include "tool/ExitCode.h"

#include <CLI/CLI.hpp>

#include <cstdio>

namespace casework {

namespace {

// Prints one of three generated texts to standard output, chosen by two flags: the scene schema by
// default, the manifest schema, or the Markdown reference. The flags are bound to members, so the
// command object must outlive parsing.
class SchemaCommand final : public Command {
public:
    CLI::App* define(CLI::App& app) override {
        CLI::App* cmd = app.add_subcommand(
            "schema",
            "Print the JSON Schema (draft 2020-12) of scene and part files (docs/editor.md binds it).");
        CLI::Option* manifest =
            cmd->add_flag("--manifest", manifest_, "the schema of the game's manifest (game.json) instead");
        // Excluding the other flag makes the parser reject the two together, so run() never has to
        // choose between them.
        cmd->add_flag("--markdown", markdown_,
                      "the reference of every script, asset and record with its fields, as Markdown "
                      "(docs/scripts.md)")
            ->excludes(manifest);
        return cmd;
    }

    // The Markdown goes out exactly as built, while the JSON gets a final newline.
    int run() override {
        if (markdown_)
            std::fputs(schemaMarkdown().c_str(), stdout);
        else
            std::printf("%s\n", jsonText(manifest_ ? manifestSchema() : sceneSchema(), 2).c_str());
        return exit_code::kDone;
    }

private:
    bool manifest_ = false;
    bool markdown_ = false;
};

const CommandRegistration kSchema{kOrderSchema, "schema",
                                  [] { return std::unique_ptr<Command>(new SchemaCommand); }};

} // namespace

} // namespace casework

#include "tool/PrefsCommand.h"

#include "casework/engine/core/JsonText.h"
#include "casework/engine/core/NearMatch.h"
#include "casework/engine/core/Reflection.h"
#include "casework/engine/store/SqlitePrefsStore.h"
#include "casework/loader/Game.h"
#include "casework/loader/SceneModel.h"
#include "casework/progress/PrefsKeys.h"
#include "tool/Command.h"
#include "tool/ExitCode.h"
#include "tool/Player.h"
#include "tool/StorePath.h"
#include "tool/Transcript.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>
#include <system_error>

namespace casework {
namespace {

// How long the command waits for another connection's lock at each step. It is run once, often many at a
// time from a script, and no frame waits on it: it waits out the others' opens, writes and closes, and
// fails (exit 74, "database is locked") only when a lock is held that long, by another program.
constexpr std::chrono::milliseconds kLockWait{10000};

void printError(const std::string& text) {
    std::fprintf(stderr, "casework: %s\n", text.c_str());
}

// The store file that `play` would use for these options; empty (with `code` set) when the manifest
// cannot be read.
std::filesystem::path storePath(const PrefsOptions& opt, int& code) {
    // Comes before the look at opt.prefs, so a missing manifest, or a folder in its place, fails
    // even when the store file is named outright.
    if (!std::filesystem::is_regular_file(opt.game)) {
        printError("cannot open the manifest " + opt.game.string());
        code = exit_code::kCannotOpen;
        return {};
    }
    // With an explicit file the manifest only has to exist: a game with errors still has a store to see.
    if (opt.prefs) return *opt.prefs;
    LoadErrors errors;
    std::unique_ptr<Game> game = Game::open(opt.game, errors);
    if (!game) {
        for (const LoadError& e : errors.list())
            std::fprintf(stderr, "%s\n", e.text().c_str());
        code = exit_code::kBadData;
        return {};
    }
    // The default path is made from the game's name, which is why the whole manifest has to load
    // first.
    return defaultPrefsPath(game->name());
}

// Keys and texts may hold any byte, NUL included.
void printLine(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

std::string shown(const PrefsValue& value) {
    if (const int* number = std::get_if<int>(&value)) return std::to_string(*number);
    return jsonText(Json(std::get<std::string>(value)));
}

// The whole text must be one decimal int. from_chars skips no spaces and takes no plus sign, `p !=
// end` refuses a tail as in "12x", and a number out of range sets `ec`. So "-7" gives -7, while
// "+7" and "2147483648" give none.
std::optional<int> asInt(const std::string& text) {
    int out = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    if (ec != std::errc() || p != end || text.empty()) return std::nullopt;
    return out;
}

// The value `set` stores, or none (reported) when VALUE does not fit the type asked for or held.
std::optional<PrefsValue> valueToSet(const PrefsOptions& opt, const std::optional<PrefsValue>& held) {
    // With Auto, a held key decides the type: where 5 is held, "abc" is refused and "7" is stored
    // as an integer. Auto survives the next step only for a key that holds nothing; there "7"
    // becomes an integer and "abc" a text.
    PrefsOptions::Type type = opt.type;
    if (type == PrefsOptions::Type::Auto && held)
        type = std::holds_alternative<int>(*held) ? PrefsOptions::Type::Int : PrefsOptions::Type::String;
    if (type == PrefsOptions::Type::String) return PrefsValue(opt.value);
    const std::optional<int> number = asInt(opt.value);
    if (number) return PrefsValue(*number);
    if (type == PrefsOptions::Type::Auto) return PrefsValue(opt.value);
    printError("\"" + opt.value + "\" is not a 32-bit integer, and " + opt.key +
               (held ? " holds an integer" : " was asked for as one") + "; pass --string to store text");
    return std::nullopt;
}

int removeStore(const std::filesystem::path& path) {
    std::error_code ec;
    // Asked before the removal, since afterwards the message could not tell the two cases apart.
    // The error_code form keeps a failed look from throwing.
    const bool existed = std::filesystem::exists(path, ec);
    std::string error;
    if (!SqlitePrefsStore::remove(path, error)) {
        printError(error);
        return exit_code::kIoError;
    }
    printError(existed ? "removed " + path.string() : "no progress store at " + path.string());
    return exit_code::kDone;
}

// False (reported, with the nearest known key and the list) when `set` would write a key the game never
// stores: a misspelt key would otherwise be stored beside the real one and never read.
bool knownKey(const PrefsOptions& opt) {
    const std::vector<std::string> known(prefkeys::kAll.begin(), prefkeys::kAll.end());
    if (opt.newKey || std::find(known.begin(), known.end(), opt.key) != known.end()) return true;
    std::string list;
    for (const std::string& key : known)
        list += (list.empty() ? "" : ", ") + key;
    const std::string hint = NearMatch::suggest(opt.key, known);
    printError("the game never stores the key \"" + opt.key + "\"" + (hint.empty() ? "" : "; " + hint) +
               " (it stores " + list + "); --new-key writes it all the same");
    return false;
}

} // namespace

int prefsCommand(const PrefsOptions& opt) {
    int code = exit_code::kDone;
    const std::filesystem::path path = storePath(opt, code);
    if (path.empty()) return code;
    if (opt.action == PrefsOptions::Action::Reset || opt.action == PrefsOptions::Action::Set) {
        if (const std::string why = whyNotAWritableStore(path, !opt.prefs, kLockWait); !why.empty()) {
            printError("--prefs " + why);
            return exit_code::kIoError;
        }
    }
    if (opt.action == PrefsOptions::Action::Reset) return removeStore(path);

    const bool reading = opt.action != PrefsOptions::Action::Set;
    if (!reading && !knownKey(opt)) return exit_code::kUsage;
    if (reading && !std::filesystem::exists(path)) {
        printError("no progress store at " + path.string() + " yet (a first run starts from an empty one)");
        return opt.action == PrefsOptions::Action::Get ? exit_code::kDiffers : exit_code::kDone;
    }
    std::string error;
    // Looking changes nothing in the file, so a store in a folder that cannot be written can still be shown.
    std::unique_ptr<SqlitePrefsStore> store = SqlitePrefsStore::open(
        path, error, reading ? SqlitePrefsStore::Access::ReadOnly : SqlitePrefsStore::Access::ReadWrite,
        kLockWait);
    if (!store) {
        printError(error);
        return exit_code::kIoError;
    }
    bool failed = false;
    store->setErrorHandler([&failed](std::string_view message) {
        failed = true;
        std::fprintf(stderr, "casework: %.*s\n", static_cast<int>(message.size()), message.data());
    });

    if (opt.action == PrefsOptions::Action::Show) {
        for (const std::string& key : store->keys())
            if (const std::optional<PrefsValue> value = store->value(key))
                printLine(escapeControls(key + " = " + shown(*value)));
    } else if (opt.action == PrefsOptions::Action::Get) {
        const std::optional<PrefsValue> value = store->value(opt.key);
        if (!value) {
            if (!failed) printError("no key \"" + opt.key + "\" in " + path.string());
            return failed ? exit_code::kIoError : exit_code::kDiffers;
        }
        const int* number = std::get_if<int>(&*value);
        printLine(number ? std::to_string(*number) : std::get<std::string>(*value));
    } else {
        const std::optional<PrefsValue> value = valueToSet(opt, store->value(opt.key));
        if (!value) return exit_code::kUsage;
        if (const int* number = std::get_if<int>(&*value))
            store->setInt(opt.key, *number);
        else
            store->setString(opt.key, std::get<std::string>(*value));
        (void)store->commit(); // a failure sets `failed`
        if (!failed) printLine(opt.key + " = " + shown(*value));
    }
    return failed ? exit_code::kIoError : exit_code::kDone;
}

namespace {

class PrefsCommand final : public Command {
public:
    CLI::App* define(CLI::App& app) override;
    int run() override;

private:
    PrefsOptions options_;
    bool asString_ = false;
    bool asInt_ = false;
};

CLI::App* PrefsCommand::define(CLI::App& app) {
    CLI::App* cmd = app.add_subcommand(
        "prefs",
        "Look at or edit GAME's progress store (the file `play` uses: --prefs FILE, or the default).");
    cmd->require_subcommand(1);
    struct Verb {
        const char* name;
        PrefsOptions::Action action;
        const char* help;
    };
    for (const Verb& v : {Verb{"show", PrefsOptions::Action::Show, "print every key and value, sorted"},
                          Verb{"get", PrefsOptions::Action::Get, "print the value of KEY (exit 1: none)"},
                          Verb{"set", PrefsOptions::Action::Set, "store VALUE under KEY"},
                          Verb{"reset", PrefsOptions::Action::Reset, "remove the store file"}}) {
        CLI::App* verb = cmd->add_subcommand(v.name, v.help);
        verb->add_option("GAME", options_.game, "the game's manifest")->required();
        if (v.action == PrefsOptions::Action::Get || v.action == PrefsOptions::Action::Set)
            verb->add_option("KEY", options_.key, "the key")->required();
        if (v.action == PrefsOptions::Action::Set) {
            verb->add_option("VALUE", options_.value, "the value")->required();
            verb->add_flag("--string", asString_, "store VALUE as text even when it reads as a number");
            verb->add_flag("--int", asInt_, "store VALUE as an integer (refused when it is not one)");
            verb->add_flag("--new-key", options_.newKey,
                           "store KEY even though the game never stores it (refused without: a typo of a key "
                           "would be stored beside it and never read)");
        }
        verb->add_option("--prefs", options_.prefs, "the store file (default: the one `play` uses for GAME)");
        verb->callback([this, action = v.action] { options_.action = action; });
    }
    return cmd;
}

int PrefsCommand::run() {
    if (asString_ && asInt_) {
        std::fprintf(stderr, "casework: --string and --int exclude each other\n");
        return exit_code::kUsage;
    }
    options_.type = asString_ ? PrefsOptions::Type::String
                    : asInt_  ? PrefsOptions::Type::Int
                              : PrefsOptions::Type::Auto;
    return prefsCommand(options_);
}

const CommandRegistration kPrefs{kOrderPrefs, "prefs",
                                 [] { return std::unique_ptr<Command>(new PrefsCommand); }};

} // namespace

} // namespace casework

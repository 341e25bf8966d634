/*
 * Plays a game at a terminal: typed lines become timeline actions, frames run until something is
 * shown, and the player's next choices are printed. Each action is kept with the frame it runs at,
 * and that list serves both as the record file and as the means to undo, by building a new session
 * and replaying what is left. begin() has to build a session before the other methods can look at
 * its world. Events from the transcript and changes of the screen text both tell a turn when it
 * may end. Saved progress is read once into memory and play goes on in a memory store, so the
 * player's own store is not written.
 */
#include "tool/TerminalPlayer.h"

#include "casework/engine/core/StoryTraits.h"
#include "casework/engine/core/World.h"
#include "casework/engine/store/MemoryPrefsStore.h"
#include "casework/engine/store/SqlitePrefsStore.h"
#include "casework/loader/Game.h"
#include "tool/ExitCode.h"
#include "tool/LineReader.h"
#include "tool/NumberText.h"
#include "tool/OutputFile.h"
#include "tool/PlaySession.h"
#include "tool/SceneQuery.h"
#include "tool/Timeline.h"

#include <fmt/format.h>

#include <cmath>
#include <fstream>
#include <utility>

namespace casework {
namespace {

constexpr double kQuietSeconds = 0.3; // once something was shown, this long without more ends a turn
constexpr double kTurnSeconds = 10.0; // a turn that shows nothing ends after this long
constexpr const char* kRecordHeader = "# played with casework play --interactive";
constexpr const char* kHelp = R"(Commands (the game plays on after each until it has shown something):
  N                     press the N-th answer shown
  answer "TEXT"         press the answer with that text
  tap PATH, click PATH  tap an object where it is on the screen, click a button
  wait SECONDS          play on for that long
  until CONDITION       play on until it holds (see casework play --help)
  dump PATH             show an object's state
  undo                  play again from the start, without the last command
  quit                  end (also Ctrl-D)
  (Enter)               play on until something is shown
  any timeline action   touch ..., drag ..., ads reward, ads close, social hide, ...)";

using StoreSnapshot = std::vector<std::pair<std::string, PrefsValue>>;

// The progress a session starts from, read once: nothing for --fresh or a store that does not exist yet.
bool readStartProgress(const PlayOptions& opt, const std::string& gameName, StoreSnapshot& out) {
    // True with `out` left empty means a start without progress. False is kept for a store that
    // exists but cannot be opened.
    if (opt.fresh) return true;
    const std::filesystem::path path = opt.prefs ? *opt.prefs : defaultPrefsPath(gameName);
    if (!std::filesystem::exists(path)) return true;
    std::string error;
    std::unique_ptr<SqlitePrefsStore> store =
        SqlitePrefsStore::open(path, error, SqlitePrefsStore::Access::ReadOnly);
    if (!store) {
        std::fprintf(stderr, "casework: %s\n", error.c_str());
        return false;
    }
    for (const std::string& key : store->keys())
        if (std::optional<PrefsValue> value = store->value(key)) out.emplace_back(key, *value);
    return true;
}

// The text of a JSON string as the story tells it ("\"Forget it.\"" -> Forget it.); the text itself if not.
std::string unquoted(std::string_view text) {
    std::string out;
    // The quoted string must span the whole text. If something follows the closing quote, the
    // original comes back instead of the part already read.
    return scene_query::readQuoted(text, out) == text.size() ? out : std::string(text);
}

std::string join(const std::vector<std::string>& list) {
    std::string out;
    for (const std::string& s : list)
        out += (out.empty() ? "" : ", ") + s;
    return out;
}

// Keeps references to the game and both option structs, so the caller must hold them until run()
// has returned.
class Terminal {
public:
    Terminal(const Game& game, const PlayOptions& play, const InteractiveOptions& options,
             StoreSnapshot start)
        : game_(game), play_(play), options_(options), start_(std::move(start)) {}

    // Plays an opening turn so that the first prompt already has something to answer, then takes a
    // line at a time until the session ends or the input does.
    int run() {
        std::printf("%s\nType help for the commands.\n", game_.name().c_str());
        if (!begin(0)) return exit_code::kIoError;
        turn();
        status();
        LineReader reader;
        while (!session_->ended()) {
            const std::optional<std::string> line = reader.read(prompt());
            if (!line) break;
            command(trimmed(*line));
        }
        // End of input is handled as if "quit" had been typed, so the record ends with that action
        // too.
        if (!session_->ended()) act("quit");
        session_->finish({});
        // Closing comes into the result because buffered text can fail to be written as late as
        // that.
        const bool transcriptOk = transcript_.close() && !session_->transcript().writeFailed();
        // writeRecord() stands first so that a failed transcript does not keep the record from
        // being written.
        if (!writeRecord() || !transcriptOk) return exit_code::kIoError;
        return session_->failed() ? exit_code::kDiffers : exit_code::kDone;
    }

private:
    static std::string trimmed(const std::string& s) {
        // A line of only spaces and tabs becomes empty, which command() takes as Enter.
        const auto first = s.find_first_not_of(" \t");
        return first == std::string::npos ? "" : s.substr(first, s.find_last_not_of(" \t") - first + 1);
    }

    // Shows the frames already played; an action typed now runs at the frame after that.
    std::string prompt() const {
        return fmt::format("[f{} {:.2f} s] > ", session_->framesPlayed(), session_->world().realTime());
    }

    // A new session from the start progress, replaying the kept lines up to `untilFrame` frames played.
    bool begin(std::uint64_t untilFrame) {
        // The old session goes first, because it works on the store and the transcript file that
        // are replaced next.
        session_.reset();
        // Play changes the store, so each session gets a new one filled from the untouched
        // starting values.
        store_ = std::make_unique<MemoryPrefsStore>();
        for (const auto& [key, value] : start_) {
            if (const int* i = std::get_if<int>(&value))
                store_->setInt(key, *i);
            else
                store_->setString(key, std::get<std::string>(value));
        }
        transcript_.close();
        if (options_.transcript && !transcript_.openForWrite(*options_.transcript)) {
            std::fprintf(stderr, "casework: cannot write the transcript %s\n", options_.transcript->c_str());
            return false;
        }
        // Replays the same text that the record file holds, header included, so undo and record
        // cannot drift apart.
        Timeline kept;
        std::vector<std::string> errors;
        kept.parse(recordText(), "record", game_.settings().frameTime, errors);
        Transcript::Options topt;
        topt.format = play_.format;
        topt.trace = play_.trace;
        topt.lines = play_.traceLines;
        topt.out = transcript_.get();
        topt.onEvent = [this](std::string_view kind, std::string_view text) { show(kind, text); };
        PlaySession::StopRules rules;
        // Rounded down to whole frames: 1.1 s at 0.25 s a frame gives 4.
        rules.frameLimit =
            static_cast<std::uint64_t>(std::floor(play_.maxSeconds / game_.settings().frameTime));
        // Set before the session is built, so events raised by its constructor are kept off the
        // screen as well as those of the replay.
        quiet_ = true;
        session_ = std::make_unique<PlaySession>(game_, *store_, std::move(topt), kept.entries(), rules);
        // Also stops when step() returns false, so a session that ends early does not loop here.
        while (session_->framesPlayed() < untilFrame && session_->step()) {
        }
        quiet_ = false;
        return true;
    }

    // What the screen shows of the run's lines and story.
    void show(std::string_view kind, std::string_view text) {
        // Returns before the shown state is touched, so a replay does not count as something
        // shown.
        if (quiet_) return;
        std::string line;
        // Splits at the first ": ", so `witness: "Hello"` is printed as "  witness: Hello".
        if (kind == "say") // `executor: "text"`
            line = fmt::format("  {}: {}", text.substr(0, text.find(": ")),
                               unquoted(text.substr(std::min(text.find(": ") + 2, text.size()))));
        else if (kind == "dialogue")
            line = fmt::format("  ({})", text);
        else if (kind == "scene")
            line = fmt::format("== {} ==", text);
        else if (kind == "ads" || kind == "social" || kind == "until" || kind == "end" ||
                 kind == "timeline" || kind == "error" || kind == "warning" || kind == "dump")
            line = fmt::format("  {}: {}", kind, text);
        else
            return;
        // Control characters in a game's text are escaped so that the terminal does not act on
        // them. Kinds of events not listed above have returned by now and so do not end a turn.
        std::printf("%s\n", escapeControls(line).c_str());
        shownAt_ = session_ ? session_->world().realTime() : 0.0;
        shown_ = true;
    }

    // What the player can do now, as one string (a change of it counts as something shown).
    std::string screen() { return terminalScreen(session_->world()); }

    void status() {
        // The text is cut into lines before escaping, which keeps its line breaks out of
        // escapeControls. The loop relies on terminalScreen ending each entry with a newline.
        const std::string text = screen();
        for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
            end = text.find('\n', at);
            std::printf("%s\n", escapeControls(text.substr(at, end - at)).c_str());
        }
    }

    // Plays on until the game has shown something and then been quiet, or has shown nothing for a while;
    // an action that waits (until, drag) is played out first.
    void turn() {
        // Two clocks run in game time. If something appears at 2.0 s and again at 2.1 s, the turn
        // ends at about 2.4 s, as each new sight restarts the quiet time; if nothing appears, it
        // ends 10 s after its start.
        const double begun = session_->world().realTime();
        std::string seen = screen();
        shown_ = false;
        while (session_->step()) {
            // While queued input is left neither clock is tested. Its time still counts: after an
            // `until` that took 12 s and showed nothing, the turn ends on the first frame checked.
            if (session_->inputLeft()) continue;
            const double now = session_->world().realTime();
            // Catches what raises no event, such as a button that has become pressable.
            if (std::string s = screen(); s != seen) {
                seen = std::move(s);
                shown_ = true;
                shownAt_ = now;
            }
            // The small tolerance absorbs rounding in the summed frame times, which could
            // otherwise cost one more frame.
            if (shown_ && now - shownAt_ >= kQuietSeconds - 1e-9) return;
            if (!shown_ && now - begun >= kTurnSeconds - 1e-9) {
                std::printf("  (nothing to show for %g s)\n", kTurnSeconds);
                return;
            }
        }
    }

    void command(const std::string& line) {
        if (line.empty()) return turn(), status();
        if (line == "help") return (void)std::printf("%s\n", kHelp);
        if (line == "undo") return undo();
        long long n = 0;
        // A number is turned into the answer's text, so the record says which answer was pressed
        // and does not depend on its place in the list. With two answers shown, 0 and 3 are
        // refused.
        if (number_text::integer(line, n)) {
            // The same query numbers the list in terminalScreen, and no frame runs between
            // printing and reading, so the numbers still fit.
            const std::vector<ShownAnswer> answers = scene_query::shownAnswers(session_->world());
            if (n < 1 || static_cast<std::size_t>(n) > answers.size())
                return (void)std::printf("  there is no answer %lld (%zu shown)\n", n, answers.size());
            return act("answer " + scene_query::quote(answers[static_cast<std::size_t>(n) - 1].text));
        }
        // Takes "wait" alone or followed by a space; a longer word starting with it goes on to the
        // timeline parser.
        if (line.rfind("wait", 0) == 0 && (line.size() == 4 || line[4] == ' '))
            return wait(trimmed(line.substr(4)));
        act(line);
    }

    // A wait is not kept as an action. The frame number of the next action carries it into the
    // record, and undo drops waits made after the last action.
    void wait(const std::string& seconds) {
        double s = 0;
        if (!number_text::real(seconds, s) || s < 0 || s > play_.maxSeconds)
            return (void)std::printf("  wait SECONDS (from 0 to %g)\n", play_.maxSeconds);
        // Rounds up to whole frames, less a hundredth so that a quotient a hair above a whole
        // number adds none. At 0.02 s a frame, 0.1 s gives 4.99 and so 5 frames, 0.11 s gives 5.49
        // and so 6, and 0 gives none.
        const auto frames = static_cast<std::uint64_t>(std::ceil(s / game_.settings().frameTime - 0.01));
        for (std::uint64_t i = 0; i < frames && session_->step(); ++i) {
        }
        status();
    }

    // Queues a timeline action to run before the next frame, keeps it, then plays a turn.
    void act(const std::string& action) {
        TimelineEntry e;
        const std::uint64_t frame = session_->framesPlayed() + 1;
        // A line that does not parse is neither kept nor queued, and no frame passes.
        if (std::string problem = Timeline::parseAction(action, frame, e); !problem.empty())
            return (void)std::printf("  %s\n", escapeControls(problem).c_str());
        e.line = static_cast<int>(kept_.size()) + 2; // the line it has in the record, under the header
        // Kept before the queue call, which moves the entry away.
        kept_.push_back({frame, e.text});
        session_->queue(std::move(e));
        // Written before the action is played, so the file already holds it should the program
        // stop during the turn. A failure is printed here and decides the exit code only in run(),
        // at the last write.
        writeRecord();
        turn();
        if (!session_->ended()) status();
    }

    void undo() {
        if (kept_.empty()) return (void)std::printf("  nothing to undo\n");
        // An action typed after 120 frames has frame 121, so undoing it replays to frame 120, the
        // moment it was typed.
        const std::uint64_t frame = kept_.back().frame;
        std::printf("  undo: %s (replaying to frame %llu)\n", kept_.back().action.c_str(),
                    static_cast<unsigned long long>(frame - 1));
        // The action must leave the list first, since both the record and the replay are made from
        // it.
        kept_.pop_back();
        writeRecord();
        if (!begin(frame - 1)) return;
        status();
    }

    // One line for each action under the header, such as "@f121 tap PATH".
    std::string recordText() const {
        std::string out = std::string(kRecordHeader) + "\n";
        for (const Kept& k : kept_)
            out += fmt::format("@f{} {}\n", k.frame, k.action);
        return out;
    }

    // Rewrites the whole file each time, so undone actions vanish from it. Without a record path
    // there is nothing to do, and that counts as success.
    bool writeRecord() const {
        if (!options_.record) return true;
        std::ofstream out(*options_.record, std::ios::binary | std::ios::trunc);
        out << recordText();
        // Closed before the test so that a failed flush is noticed.
        out.close();
        if (out) return true;
        std::fprintf(stderr, "casework: cannot write the record %s\n", options_.record->c_str());
        return false;
    }

    struct Kept {
        // The frame the action runs ahead of, counted from 1.
        std::uint64_t frame;
        std::string action;
    };

    const Game& game_;
    const PlayOptions& play_;
    const InteractiveOptions& options_;
    // Not changed after construction, so every replay starts from the same progress.
    StoreSnapshot start_;
    std::unique_ptr<MemoryPrefsStore> store_;
    OutputFile transcript_;
    // Declared after the store and the transcript it uses, so it is destroyed before them.
    std::unique_ptr<PlaySession> session_;
    std::vector<Kept> kept_;
    bool quiet_ = false; // replaying for undo: the screen shows nothing
    bool shown_ = false;
    // Game time of the last thing shown; it has a meaning only while shown_ is true.
    double shownAt_ = 0.0;
};

} // namespace

// turn() compares this text from frame to frame, so it should hold nothing that changes by itself,
// such as a running time, or every frame would count as something shown.
std::string terminalScreen(World& world) {
    std::string out;
    const std::vector<ShownAnswer> answers = scene_query::shownAnswers(world);
    // Numbers start at 1, as command() expects. The sign is added for zero and above: 2 prints as
    // +2, 0 as +0, -1 as it is.
    for (std::size_t i = 0; i < answers.size(); ++i)
        out += fmt::format("  {}) {} ({}{}{})\n", i + 1, answers[i].text, answers[i].love >= 0 ? "+" : "",
                           answers[i].love, answers[i].withAd ? ", after a video" : "");
    bool picking = false; // items are listed to tap only while a mini-game takes taps on items
    for (const OpenMiniGame& m : scene_query::openMiniGames(world)) {
        out += fmt::format("  open: {} at {}\n", m.type, m.path);
        // One open mini-game whose ways include tapping items is enough to list them.
        picking = picking || (m.ways & PlayWay::TapItems) != 0;
    }
    const std::vector<std::string> buttons = scene_query::pressableButtons(world);
    if (!buttons.empty()) out += "  click: " + join(buttons) + "\n";
    // Overlays are added even when no items are, so a text waiting for a tap is offered outside
    // mini-games too.
    std::vector<std::string> taps = picking ? scene_query::tappableItems(world) : std::vector<std::string>{};
    for (const std::string& overlay : scene_query::tapOverlays(world))
        taps.push_back(overlay + " (or anywhere)");
    if (!taps.empty()) out += "  tap: " + join(taps) + "\n";
    return out;
}

// The locale is applied to the game before the first session, so replays after an undo show the
// same language. The game is declared before the terminal and so outlives it.
int playInteractive(const PlayOptions& play, const InteractiveOptions& options) {
    int code = exit_code::kDone;
    std::unique_ptr<Game> game = openGame(play.game, code);
    if (!game) return code;
    std::string firstFinding;
    if ((code = useLocale(play, *game, firstFinding)) != exit_code::kDone) return code;
    StoreSnapshot start;
    if (!readStartProgress(play, game->name(), start)) return exit_code::kIoError;
    Terminal terminal(*game, play, options, std::move(start));
    return terminal.run();
}

} // namespace casework

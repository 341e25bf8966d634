// Lint rules about dialogues: ids that name no dialogue or executor, ids given twice, dialogues nothing
// starts, speeches that show nothing, markup that the typing would spell out letter by letter, and an
// affection change written in words that ends up in the answer's text.
#include "casework/dialogue/AnswerButton.h"
#include "casework/dialogue/DialogManager.h"
#include "casework/engine/core/NearMatch.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/ui/UiRect.h"
#include "casework/lint/LintRules.h"

#include <fmt/format.h>

#include <cctype>
#include <unordered_map>

namespace casework {
namespace {

// The typing itself wraps the untyped rest of a speech in this tag; any other tag is typed out as text.
constexpr std::u16string_view kColourOpen = u"<color=";
// The closing tag has no value, so it is compared whole, while kColourOpen is just the beginning
// of a tag and needs a later '>' to count.
constexpr std::u16string_view kColourClose = u"</color>";

// What is wrong with the markup of a speech, or empty.
std::string markupProblem(const std::u16string& text) {
    // Colour tags still open at the scan position. Nesting is allowed: two openings followed by
    // one closing tag leave 1, which the last line reports as never closed. The scan stops at the
    // first wrong tag, so a speech yields at most one problem.
    int open = 0;
    // The search resumes one unit after the last '<', not after the end of its tag, so a '<'
    // inside a colour tag's value is examined as well.
    for (std::size_t i = text.find(u'<'); i != std::u16string::npos; i = text.find(u'<', i + 1)) {
        const std::u16string_view rest = std::u16string_view(text).substr(i);
        // An opening without any '>' after it fails here and is reported below as a foreign tag.
        // What stands between '=' and '>' is not checked.
        if (rest.starts_with(kColourOpen) && rest.find(u'>') != std::u16string_view::npos) {
            ++open;
        } else if (rest.starts_with(kColourClose)) {
            // Tested at each closing tag because a final balance would miss wrong order: a closing
            // tag followed by an opening one also sums to 0.
            if (--open < 0) return "a </color> closes no <color=...>";
        } else {
            // Any other '<' counts as markup, even a lone one in prose: "a < b" has no '>' and is
            // quoted as "< b". Without a '>' the quote is cut to 12 units so that the rest of a
            // long speech stays out of the message.
            const std::size_t end = rest.find(u'>');
            std::string tag;
            // The speech is UTF-16 and the message a byte string, so each unit outside ASCII
            // becomes one '?'; a surrogate pair gives two.
            for (char16_t c : rest.substr(0, end == std::u16string_view::npos ? 12 : end + 1))
                tag += c < 0x80 ? static_cast<char>(c) : '?';
            return fmt::format("the tag \"{}\" is not the colour tag and will be typed out letter by letter",
                               tag);
        }
    }
    return open > 0 ? "a <color=...> is never closed with </color>" : std::string();
}

// Height of a UI node in its parent's units, or 0 when it is no UI node.
float heightOf(const SceneObject& object) {
    // Just the node's own scale is applied. That keeps a panel's height and its buttons' heights
    // simple sums, without walking up the hierarchy.
    const UiRect* rect = object.get<UiRect>();
    return rect ? rect->size.y * object.localScale().y : 0.0f;
}

// How many of the dialogue's answer buttons fit its panel, which stacks them top to bottom; the number of
// answers when they all fit or when sizes are unknown.
std::size_t answersShown(const DialogManager::Dialog& d) {
    if (!d.AnswerPanel) return d.Answers.size();
    const float room = heightOf(*d.AnswerPanel);
    float used = 0.0f;
    for (std::size_t k = 0; k < d.Answers.size(); ++k) {
        const auto& prefab = d.Answers[k].Prefab;
        // A panel height of 0 or a missing prefab makes the sum meaningless, so the answer count
        // is returned and checkAnswers reports no overflow.
        if (!room || !prefab) return d.Answers.size();
        used += heightOf(prefab->object());
        // The comparison is strict, so buttons that fill the panel exactly still fit. With room
        // 100 and buttons of 40 the sums are 40, 80 and 120, so k = 2 is returned: two fit, and
        // index 2 is the first that does not.
        if (used > room) return k;
    }
    return d.Answers.size();
}

// Whether an answer's text ends in what reads as an affection change in words ("(-five)", "(+ ten)"): a
// dialogue script takes only digits as the change, so the words become part of the button's label.
bool affectionInWords(std::string_view text) {
    // Trailing spaces would hide the closing parenthesis from the ends_with test below.
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    const std::size_t open = text.rfind('(');
    if (open == std::string_view::npos || !text.ends_with(')')) return false;
    // Drops both parentheses. For "Yes (-five)" the size is 11 and open is 4, so 5 characters from
    // index 5 give "-five". The length cannot underflow, since the text ends in ')' and '('
    // therefore stands before its last character.
    std::string_view inside = text.substr(open + 1, text.size() - open - 2);
    // The sign has to come directly after the parenthesis, so a stage remark such as "(smiles)" is
    // not taken for a change.
    if (inside.empty() || (inside.front() != '+' && inside.front() != '-')) return false;
    inside.remove_prefix(1);
    bool letter = false;
    for (char c : inside) {
        // One digit anywhere rules the text out, so "(+5 points)" is not reported by this rule.
        // The cast matters because bytes above 127 may be negative as char, which isdigit and
        // isalpha do not accept.
        if (std::isdigit(static_cast<unsigned char>(c))) return false;
        letter = letter || std::isalpha(static_cast<unsigned char>(c));
    }
    // At least one letter is required, so "(-)" or "(+ )" does not count as words.
    return letter;
}

// A dialogue without answers returns false, since it offers no choice that an ad could block; the
// loop alone would have returned true for it.
bool onlyAdAnswers(const DialogManager::Dialog& d) {
    if (d.Answers.empty()) return false;
    for (const auto& a : d.Answers)
        if (a.Type != DialogManager::Answer::TypeAnswer::AnswerWithAdvertising) return false;
    return true;
}

// Rules about the answers as a group and their labels; where each answer leads is tested in check.
// The parameter at is the path of the dialogue, such as "Dialogs[3]", and prefixes each reported
// location.
void checkAnswers(const DialogManager::Dialog& d, const std::string& at, ComponentCheck& check) {
    // The count of fitting answers doubles as the zero-based index of the first one that does not
    // fit: with 2 of 4 fitting, the finding is placed on Answers[2].
    if (const std::size_t shown = answersShown(d); shown < d.Answers.size())
        check.report("CW305", fmt::format("{}.Answers[{}]", at, shown),
                     fmt::format("dialogue \"{}\" offers {} answers, but its AnswerPanel has room for {}: "
                                 "the buttons from answer {} on are off the panel",
                                 d.id, d.Answers.size(), shown, shown),
                     "make the panel taller, the buttons smaller, or offer fewer answers");
    for (std::size_t k = 0; k < d.Answers.size(); ++k)
        if (affectionInWords(d.Answers[k].Text))
            check.report("CW307", fmt::format("{}.Answers[{}].Text", at, k),
                         fmt::format("answer {} of dialogue \"{}\" ends in an affection change in words: "
                                     "\"{}\" is shown as the label and the affection stays {}",
                                     k, d.id, d.Answers[k].Text, d.Answers[k].AddingScaleLove),
                         "write the change in digits: (+5) or (-5)");
    if (onlyAdAnswers(d))
        check.report("CW401", at + ".Answers",
                     fmt::format("every answer of dialogue \"{}\" needs a rewarded ad: when no ad fills, "
                                 "the player is stuck",
                                 d.id),
                     "add an answer of type Answer");
}

// Works in two passes. The first collects dialogue ids, executor ids and started ids from the
// whole component; the second judges each dialogue against them. Merging the passes would report
// answers that lead to a dialogue further down the list.
void check(const DialogManager& m, ComponentCheck& check) {
    NameIndex dialogues, executors;
    std::unordered_map<std::string, std::size_t> firstWithId;
    for (std::size_t i = 0; i < m.Dialogs.size(); ++i) {
        dialogues.add(m.Dialogs[i].id);
        // try_emplace keeps the earliest index, so each later duplicate is compared with the first
        // holder: for ids A, B, A, A both Dialogs[2] and Dialogs[3] are reported as clashing with
        // Dialogs[0].
        if (const auto [first, fresh] = firstWithId.try_emplace(m.Dialogs[i].id, i); !fresh)
            check.report("CW306", fmt::format("Dialogs[{}].id", i),
                         fmt::format("dialogue id \"{}\" is also Dialogs[{}]'s: StartDialog(\"{}\") and the "
                                     "answers leading to it can play only one of the two",
                                     m.Dialogs[i].id, first->second, m.Dialogs[i].id),
                         "give the dialogue an id of its own");
    }
    for (const auto& e : m.Executors)
        executors.add(e.id);
    NameIndex started; // ids that something starts
    // Only a string argument can name a dialogue, so bindings with other kinds of argument add
    // nothing to the started ids.
    for (const Binding* b : check.callsTo(m, "StartDialog"))
        if (b->argument.is_string()) started.add(b->argument.get<std::string>());
    // Being named by an answer is enough; whether the dialogue holding that answer is itself
    // started is not followed. Two dialogues that lead only to each other therefore raise no
    // CW301.
    for (const auto& d : m.Dialogs)
        for (const auto& a : d.Answers)
            started.add(a.IDNextDialog);

    for (std::size_t i = 0; i < m.Dialogs.size(); ++i) {
        const DialogManager::Dialog& d = m.Dialogs[i];
        const std::string at = fmt::format("Dialogs[{}]", i);
        const std::string id = NearMatch::shortened(d.id); // as messages quote it
        if (!executors.contains(d.ExecutorId))
            check.report(
                "CW102", at + ".ExecutorId",
                fmt::format("dialogue \"{}\" is spoken by executor \"{}\", which is not in Executors", id,
                            NearMatch::shortened(d.ExecutorId)),
                executors.hint(d.ExecutorId));
        if (!started.contains(d.id))
            check.report(
                "CW301", at + ".id",
                fmt::format("dialogue \"{}\" is never started: no StartDialog and no answer names it", id));
        if (d.Speechs.empty())
            check.report("CW302", at + ".Speechs",
                         fmt::format("dialogue \"{}\" has no speech: starting it stalls the step", id));
        for (std::size_t s = 0; s < d.Speechs.size(); ++s) {
            const DialogManager::Speech& speech = d.Speechs[s];
            const std::string sp = fmt::format("{}.Speechs[{}]", at, s);
            // An empty text has no '<', so the markup test below stays silent and the speech is
            // not reported twice for its text.
            if (speech.Text.empty())
                check.report("CW302", sp + ".Text",
                             fmt::format("speech {} of dialogue \"{}\" is empty", s, id));
            if (const std::string problem = markupProblem(speech.Text); !problem.empty())
                check.report("CW303", sp + ".Text",
                             fmt::format("speech {} of dialogue \"{}\": {}", s, id, problem),
                             "use only <color=#rrggbbaa>...</color>");
            if (speech.AudioLink && !speech.AudioClip)
                check.report(
                    "CW304", sp + ".AudioLink",
                    fmt::format("speech {} of dialogue \"{}\" waits for its voice but has no AudioClip", s,
                                id),
                    "set an AudioClip or \"AudioLink\": false");
        }
        checkAnswers(d, at, check);
        for (std::size_t k = 0; k < d.Answers.size(); ++k) {
            const std::string& next = d.Answers[k].IDNextDialog;
            // An empty id is accepted only in a dialogue marked LastDiologue, where nothing has to
            // follow. A non-empty id must exist even there.
            if (dialogues.contains(next) || (next.empty() && d.LastDiologue)) continue;
            check.report(
                "CW101", fmt::format("{}.Answers[{}].IDNextDialog", at, k),
                fmt::format("answer {} of dialogue \"{}\" leads to dialogue \"{}\", which does not exist", k,
                            id, NearMatch::shortened(next)),
                dialogues.hint(next));
        }
    }
}

// Describes the codes that the functions above report and ties them to DialogManager. A new code
// used in check or checkAnswers needs its entry here too.
const StaticRegistration registered([] {
    LintRules::code(
        {"CW101", "unknown-dialogue", "an id names no dialogue of the DialogManager it is meant for"});
    LintRules::code({"CW102", "unknown-executor", "a dialogue's ExecutorId names no executor"});
    LintRules::code({"CW301", "dialogue-never-started", "no StartDialog and no answer leads to a dialogue"});
    LintRules::code({"CW302", "empty-speech", "a dialogue without speeches, or a speech without text"});
    LintRules::code(
        {"CW303", "typed-markup",
         "markup other than the colour tag (typed out letter by letter), or a colour tag left open"});
    LintRules::code(
        {"CW304", "voice-without-clip", "a voice-linked speech (AudioLink) without an AudioClip"});
    // Supplies the ids a StartDialog argument may name, the same set check gathers in dialogues.
    // CW101 thus serves both callers of StartDialog and answers.
    LintRules::names<DialogManager>("StartDialog", "CW101", "dialogue",
                                    [](const DialogManager& m, NameIndex& out) {
                                        for (const auto& d : m.Dialogs)
                                            out.add(d.id);
                                    });
    LintRules::code(
        {"CW305", "answers-overflow", "more answers than the dialogue's AnswerPanel has room for"});
    LintRules::code(
        {"CW401", "ads-only-way-on", "every way on from a dialogue or a scenario step needs a rewarded ad"});
    LintRules::code({"CW306", "duplicate-dialogue", "two dialogues of one DialogManager with the same id"});
    LintRules::code(
        {"CW307", "affection-as-text", "an answer's affection change written in words, shown as its text"});
    LintRules::on<DialogManager>(check);
    // The dialogue step ends only with a dialogue marked LastDiologue.
    LintRules::stepEnd<DialogManager>([](const DialogManager& m, const ComponentCheck&) {
        // An empty string means the step can end, any other text is the reason it cannot. One
        // marked dialogue suffices, whether or not something leads to it; a manager without
        // dialogues gets the reason.
        for (const auto& d : m.Dialogs)
            if (d.LastDiologue) return std::string();
        return std::string("no dialogue of its DialogManager is marked LastDiologue");
    });
});

} // namespace
} // namespace casework

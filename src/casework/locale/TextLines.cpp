/*
 * Gathers the speech and answer texts of the game's DialogManager components into one flat list.
 * textLines goes through scenes, objects and components, skips the lists it has already met and
 * hands the others to collect, which makes one TextLine for each record. Dialogue comes from a
 * script or from a "Dialogs" array in JSON; the two differ in file details and in how a position
 * is found, so collect receives these as a base line and a callback.
 */
#include "casework/locale/TextLines.h"

#include "casework/loader/Game.h"

#include <fmt/format.h>

#include <set>

namespace casework {
namespace {

// A missing key or a value of another type gives an empty string, so an incomplete record still
// yields a line.
std::string stringOf(const Json& record, const char* key) {
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A number written as 3.0 is not an integer to the JSON library and gives 0, like a missing key.
int intOf(const Json& record, const char* key) {
    const auto it = record.find(key);
    return it != record.end() && it->is_number_integer() ? it->get<int>() : 0;
}

// The list `key` of a record itself (not a copy: positions are looked up by address), or an empty one.
const Json& listOf(const Json& record, const char* key) {
    // Static because a reference to it is returned and must outlive the call.
    static const Json none = Json::array();
    const auto it = record.find(key);
    return it != record.end() && it->is_array() ? *it : none;
}

// Only the plus is added by hand, as a negative number prints its own sign: for the first of two
// answers with a value of 5 the text ends in "answer 1 of 2 (+5)". A zero or an empty next
// dialogue is left out.
std::string answerContext(const Json& dialog, const Json& answer, std::size_t k, std::size_t n) {
    std::string out = fmt::format("{}: answer {} of {}", stringOf(dialog, "id"), k + 1, n);
    if (const int love = intOf(answer, "AddingScaleLove"); love != 0)
        out += fmt::format(" ({}{})", love > 0 ? "+" : "", love);
    if (const std::string next = stringOf(answer, "IDNextDialog"); !next.empty()) out += " -> " + next;
    return out;
}

// The lines of one "Dialogs" list; `place` gives the position of a record by its path in the list
// ("[1].Speechs[0]") and the record itself.
template <class Place>
void collect(const Json& dialogs, TextLine base, Place&& place, std::vector<TextLine>& out) {
    for (std::size_t d = 0; d < dialogs.size(); ++d) {
        const Json& dialog = dialogs[d];
        // A skipped entry still counts in d, so the paths built below keep matching the list's own
        // indexes.
        if (!dialog.is_object()) continue;
        // base is this function's own copy; add starts each line from it, so the file details and
        // the dialogue's id carry over.
        base.dialog = stringOf(dialog, "id");
        auto add = [&](const Json& record, TextLine::Kind kind, std::size_t index, std::string path,
                       std::string speaker, std::string context) {
            TextLine line = base;
            line.kind = kind;
            line.index = index;
            line.id = stringOf(record, "LineId");
            line.speaker = std::move(speaker);
            line.text = stringOf(record, "Text");
            line.context = std::move(context);
            line.maxLength = intOf(record, "MaxLength");
            // The callback gets both path and record because a script finds a position by path and
            // a JSON file by the record's address.
            line.at = place(path, record);
            out.push_back(std::move(line));
        };
        const Json& speeches = listOf(dialog, "Speechs");
        for (std::size_t k = 0; k < speeches.size(); ++k)
            add(speeches[k], TextLine::Kind::Speech, k, fmt::format("[{}].Speechs[{}]", d, k),
                stringOf(dialog, "ExecutorId"),
                fmt::format("{}: speech {} of {}", base.dialog, k + 1, speeches.size()));
        const Json& answers = listOf(dialog, "Answers");
        for (std::size_t k = 0; k < answers.size(); ++k)
            add(answers[k], TextLine::Kind::Answer, k, fmt::format("[{}].Answers[{}]", d, k), "(player)",
                answerContext(dialog, answers[k], k, answers.size()));
    }
}

} // namespace

std::vector<TextLine> textLines(const Game& game) {
    // Looked up on the first call and then kept, so the type must be registered before that. If it
    // is null, every component is skipped and the result is empty.
    static const TypeInfo* const manager = TypeRegistry::instance().find("DialogManager");
    std::vector<TextLine> out;
    std::set<std::pair<std::filesystem::path, const Json*>> seen; // a shared part's lists, once
    for (std::size_t s = 0; s < game.sceneNames().size(); ++s) {
        const SceneModel& scene = game.scene(static_cast<int>(s));
        for (const auto& node : scene.objects)
            for (const ComponentNode& c : node->components) {
                if (!manager || !c.type->isA(*manager)) continue;
                // This address identifies the list in seen and, for JSON dialogues, also leads to
                // the records themselves.
                const Json* authored = c.authored ? c.authored : c.json;
                // The insertion fails for a pair already met, so the same list reached through
                // another scene adds no lines.
                if (!seen.insert({node->file->path, authored}).second) continue;
                TextLine base;
                // A script takes precedence: with one present, the component's "Dialogs" array is
                // not looked at.
                if (c.script) {
                    base.file = c.script->name;
                    base.path = c.script->path;
                    base.script = true;
                    collect(
                        c.script->dialogs, base,
                        [&](const std::string& path, const Json&) { return c.script->find(path); }, out);
                } else if (const auto it = c.json->find("Dialogs"); it != c.json->end() && it->is_array()) {
                    base.file = node->file->name;
                    base.path = node->file->path;
                    const SourceFile& file = *node->file;
                    collect((*authored)["Dialogs"], base,
                            [&](const std::string&, const Json& record) { return file.positionOf(&record); },
                            out);
                }
            }
    }
    return out;
}

} // namespace casework

/*
 * Collects the translatable texts of a game by going through its scenes, objects and components
 * and asking each component's type which fields hold texts. Every matching list goes through
 * collect(), which builds one TextLine per record. The two sources of text differ only in how a
 * record's position is found: a dialogue script looks it up by the record's path, a JSON file by
 * the record's address. A set of components already visited keeps a shared part from giving its
 * lines twice.
 */
#include "casework/locale/TextLines.h"

#include "casework/engine/core/JsonField.h"
#include "casework/loader/Game.h"
#include "casework/loader/SceneKeys.h"

#include <fmt/format.h>

#include <set>

namespace casework {
namespace {

// The list `key` of a record itself (not a copy: positions are looked up by address), or an empty one.
const Json& listOf(const Json& record, const char* key) {
    // Static, so that the reference returned for a missing or mistyped list stays valid after the
    // call.
    static const Json none = Json::array();
    const auto it = record.find(key);
    return it != record.end() && it->is_array() ? *it : none;
}

// The lines of the texts `texts` in `groups` (a script's list of groups); `place` gives the position of a
// record by its path in the list ("[1].Speechs[0]") and the record itself.
template <class Place>
void collect(const Json& groups, const TextGroups& texts, TextLine base, Place&& place,
             std::vector<TextLine>& out) {
    // `base` is a copy owned by this call: it brings the file fields from the caller and takes on
    // the id of the current group, which each line below then copies.
    for (std::size_t d = 0; d < groups.size(); ++d) {
        const Json& group = groups[d];
        // The index `d` still advances past a skipped entry, so the paths built below keep
        // matching the list as it was written.
        if (!group.is_object()) continue;
        base.dialog = stringOf(group, texts.id.c_str());
        for (const TextList& list : texts.lists) {
            const Json& records = listOf(group, list.field.c_str());
            for (std::size_t k = 0; k < records.size(); ++k) {
                const Json& record = records[k];
                TextLine line = base;
                line.kind = list.kind;
                line.idMark = list.idMark;
                line.index = k;
                line.id = stringOf(record, list.lineId.c_str());
                // The speaker and context callbacks are optional in a text list; without one the
                // field stays empty.
                line.speaker = list.speaker ? list.speaker(group) : std::string();
                line.text = stringOf(record, list.text.c_str());
                line.context = list.context ? list.context(group, record, k, records.size()) : std::string();
                line.maxLength = list.maxLength.empty() ? 0 : intOf(record, list.maxLength.c_str());
                // For the group at 1, the field "Speechs" and the record at 0 this makes
                // "[1].Speechs[0]".
                line.at = place(fmt::format("[{}].{}[{}]", d, list.field, k), record);
                out.push_back(std::move(line));
            }
        }
    }
}

} // namespace

std::vector<TextLine> textLines(const Game& game) {
    std::vector<TextLine> out;
    // Keyed on the file and the address of the component's JSON, so that two components of one
    // file stay apart while one part reached from two scenes matches itself.
    std::set<std::pair<std::filesystem::path, const Json*>> seen; // a shared part's lists, once
    for (std::size_t s = 0; s < game.sceneNames().size(); ++s) {
        const SceneModel& scene = game.scene(static_cast<int>(s));
        for (const auto& node : scene.objects)
            for (const ComponentNode& c : node->components) {
                const std::vector<const TextGroups*> texts = c.type->texts();
                if (texts.empty()) continue;
                const Json* authored = c.authored ? c.authored : c.json;
                // Marked once per component, ahead of the loop over its groups, so that a type
                // with several text groups has all of them collected.
                if (!seen.insert({node->file->path, authored}).second) continue;
                for (const TextGroups* groups : texts) {
                    TextLine base;
                    if (c.script &&
                        groups->field == scenekeys::kDialogs) { // the list written as a dialogue script
                        // The lines name the script as their file, not the scene or part whose
                        // component uses it, because that is where a writer edits them.
                        base.file = c.script->name;
                        base.path = c.script->path;
                        base.script = true;
                        collect(
                            c.script->dialogs, *groups, base,
                            [&](const std::string& path, const Json&) { return c.script->find(path); }, out);
                    } else if (const auto it = c.json->find(groups->field);
                               it != c.json->end() && it->is_array()) {
                        base.file = node->file->name;
                        base.path = node->file->path;
                        const SourceFile& file = *node->file;
                        // Only references into the file's own document may reach positionOf(),
                        // since a copied record would have another address and an unknown
                        // position.
                        collect(
                            (*authored)[groups->field], *groups, base,
                            [&](const std::string&, const Json& record) { return file.positionOf(&record); },
                            out);
                    }
                }
            }
    }
    return out;
}

} // namespace casework

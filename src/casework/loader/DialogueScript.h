#pragma once
// DialogueScript: a dialogue script (a ".dlg" file), read into the very list of dialogue records that a
// DialogManager's "Dialogs" holds in a scene file, so that the rest of the loader reads both forms alike.
// The format is documented, with examples, in docs/dialogue-script.md:
//
//   @panel dlgAnswerPanel
//   @prefab dlgAnswerButton
//   == l1-ask
//   detective: Did you see anyone? [voice-l1-detective start=0.1 speed=0.4 end=0.2 nolink]
//   * Calm down and tell me more. (+10) -> l1-more
//   * [ad] Show my badge (video) (+20) -> l1-more
//
// Every value of the records remembers where it was written, so that errors found later (an id that names
// no object, a clip that is no asset) point at the script's line and column.

#include "casework/engine/core/Reflection.h"
#include "casework/loader/LoadError.h"
#include "casework/loader/SourcePositions.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace casework {

struct DialogueScript {
    std::string name;           ///< as messages show it (relative to the game's folder)
    std::filesystem::path path; ///< the file it was read from (empty for a script parsed from a string)
    /// The dialogue records, exactly as the JSON form writes a "Dialogs" list (an array of objects).
    Json dialogs = Json::array();
    /// Where each value was written, by its path inside the list ("[0]", "[0].Speechs[1].AudioClip",
    /// "[2].Answers[0].OnPressing[0].arg").
    std::map<std::string, SourcePosition, std::less<>> positions;

    /// The position of the value at `place` or, when it has none of its own, of the nearest enclosing
    /// value ("[0].Speechs[1].Text.x" falls back to "[0].Speechs[1].Text", then "[0].Speechs[1]"...).
    SourcePosition find(std::string_view place) const;
    /// For a field of the DialogManager that includes the script ("Dialogs[0].Speechs[1].Text"): whether
    /// the script holds it, and then its position there (through find).
    bool holds(std::string_view componentField, SourcePosition& at) const;

    /// Reads `text` (UTF-8), the script that messages call `name`. Every syntax error is added to `errors`
    /// under `name`, in line order (1-based line and column, columns counting bytes); the records read so
    /// far are kept (they are not meant to be used when there are errors).
    static DialogueScript parse(std::string_view text, std::string_view name, LoadErrors& errors);
};

} // namespace casework

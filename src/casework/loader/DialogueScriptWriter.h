#pragma once
// DialogueScriptWriter: writes a DialogManager's "Dialogs" list, as a scene file holds it, as a dialogue
// script (docs/dialogue-script.md) that reads back into the same records. The most common answer panel
// and button template become the file's @panel and @prefab; values equal to a record's default are left
// out.

#include "casework/engine/core/Reflection.h"

#include <string>

namespace casework {

class DialogueScriptWriter {
public:
    /// The script of `dialogs`. Returns false, with `error` naming the value ("[2].Speechs[0].Speed:
    /// expected a number"), when a value cannot be written: a field the records do not have, or a value of
    /// the wrong kind (`casework check` finds those too, with the part's file and line).
    static bool write(const Json& dialogs, std::string& out, std::string& error);
};

} // namespace casework

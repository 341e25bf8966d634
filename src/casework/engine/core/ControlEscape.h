#pragma once
// ControlEscape: text from authored files and command lines made safe to print on a terminal. A name
// that holds an escape sequence could clear the screen, retitle the window or forge a line of output; one
// that holds a line separator or a bidirectional control could make a line read as another. Every printer
// of such text (transcript lines, load errors, lint findings, summaries, store keys) escapes it here.

#include <string>
#include <string_view>

namespace casework {

/// `text` with every control character (C0, DEL, and C1 written in UTF-8) and every invisible character
/// that moves or reorders what a terminal shows (U+2028, U+2029, the bidirectional controls U+200E,
/// U+200F, U+202A to U+202E, U+2066 to U+2069) escaped as \n, \xNN or \uNNNN; `text` itself when it has
/// none. The one escaping function of everything the tool prints from authored or input data.
std::string escapeControls(std::string_view text);

} // namespace casework

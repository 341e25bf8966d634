#pragma once
// A dump request as the timeline's `dump` and the `--dump` flag take it: "PATH", "PATH subtree" or
// "statics". The records go to the transcript, one "dump" line each.

#include <string>

namespace casework {

class World;
class TranscriptSink;

/// Records the dump of `what`; returns an empty string, or why nothing could be dumped
/// (`no object at "PATH"`).
std::string dumpInto(World& world, TranscriptSink& transcript, std::string what);

} // namespace casework

#pragma once
// SaveCheck: whether a save taken from the old version of a game still works in the new one, for `casework
// compat`. The same save is resumed in both versions with the same rest of the timeline; what the old
// version did with it is what a player expects, so every difference found here is a break:
//
// - a key of the save that the old version read (as the type it is stored as) and the new one no longer
//   reads, or reads only as the other type (it would get its default);
// - a saved scene that names no scene of the new version: the name of the level last started
//   (CurretIndexScene) or the build index to resume from (saveScene);
// - a route that now leads elsewhere: the scenes loaded part ways (the resume itself, or a level's next
//   scene as its counters choose it);
// - a level the old version finished from this save that the new one does not.
//
// Identical versions give no break (a run is deterministic).

#include "tool/GoldenRun.h"
#include "tool/TracedPrefsStore.h"

#include <string>
#include <vector>

namespace casework {

struct ResumedRun {
    const std::vector<std::string>& sceneNames; ///< the version's scenes in build order
    const GoldenRun& run;                       ///< the run resumed from the save
    const TracedPrefsStore::Reads& reads;       ///< what that run read
};

/// Every break of `save` between the old and the new version, one sentence each, in the order above.
std::vector<std::string> saveBreaks(const TracedPrefsStore::Values& save, const ResumedRun& oldRun,
                                    const ResumedRun& newRun);

/// "ValueLoveScale = 17", "CurretIndexScene = \"Level2\"".
std::string describeStored(const std::string& key, const PrefsValue& value);

} // namespace casework

#pragma once
// AssetFindings: the assets a game defines that no scene uses (CW701), and pictures whose image file is
// not in the game's folder (CW702). An asset is used when its name (or "name#Type") is a string value of
// any component, template or other asset of a scene that composes it; an asset of a shared asset file
// counts as used when any scene that includes it uses it. Nothing of a scene is kept once it is scanned
// (the scenes may be read and released one at a time): the strings used and each definition's finding.

#include "casework/lint/Finding.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace casework {

struct AssetNode;
struct SceneModel;

class AssetFindings {
public:
    /// Notes the definitions and the uses of one scene.
    void scan(const SceneModel& scene);
    /// A finding at the definition of every asset that no scanned scene uses or whose image is missing, in
    /// file and line order.
    std::vector<Finding> findings() const;

private:
    struct Definition {
        std::string name;
        std::string type;                    ///< the asset type's name, "asset" when unknown
        std::optional<Finding> imageMissing; ///< its CW702
    };
    using Place = std::pair<std::string, std::pair<std::uint32_t, std::uint32_t>>;
    static Definition definition(const AssetNode& asset, const Place& place);

    std::unordered_set<std::string> used_;
    // By file name and position, so the findings come out in a stable order, each definition once.
    std::map<Place, Definition> defined_;
};

} // namespace casework

#pragma once
// AssetFindings: the assets a game defines that no scene uses (CW701), and pictures whose image file is
// not in the game's folder (CW702). An asset is used when its name (or "name#Type") is a string value of
// any component, template or other asset of a scene that composes it; an asset of a shared asset file
// counts as used when any scene that includes it uses it.

#include "casework/lint/Finding.h"

#include <map>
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
    std::unordered_set<std::string> used_;
    // By file name and position, so the findings come out in a stable order, each definition once.
    std::map<std::pair<std::string, std::pair<std::uint32_t, std::uint32_t>>, const AssetNode*> defined_;
};

} // namespace casework

/*
 * Gathers two things from each scanned scene, the strings its components and assets hold and a
 * record per asset definition, and compares them only in findings(). An asset used by a later
 * scene looks unused until that scene is scanned, so findings() belongs after the last scan(). The
 * image check runs during scan() instead, because it needs the asset's JSON, which is not kept.
 */
#include "casework/lint/AssetFindings.h"

#include "casework/lint/ComponentCheck.h"
#include "casework/lint/LintRules.h"
#include "casework/loader/SceneModel.h"

#include <fmt/format.h>

#include <optional>

namespace casework {
namespace {

// Every string value below `j` ("name#Type" counts as "name").
template <class F>
void forEachString(const Json& j, F&& f) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        // Without a '#', find() gives npos and substr() keeps the whole string; "door#Sprite"
        // gives "door".
        f(s.substr(0, s.find('#')));
    } else if (j.is_structured()) {
        // Iterating over an object visits its values, so a key that equals an asset's name is no
        // use of it.
        for (const Json& v : j)
            forEachString(v, f);
    }
}

const StaticRegistration registered([] {
    LintRules::code({"CW701", "unused-asset", "an asset that no scene of the game uses"});
    LintRules::code({"CW702", "missing-image", "a picture whose image file is not in the game's folder"});
});

// A picture's "image" names a file of the game's folder, which viewers show (only looked up, never read).
std::optional<Finding>
missingImage(const AssetNode& asset,
             const std::pair<std::string, std::pair<std::uint32_t, std::uint32_t>>& place) {
    const Json* image = asset.json->contains("image") ? &(*asset.json)["image"] : nullptr;
    if (!image || !image->is_string() || image->get<std::string>().empty()) return std::nullopt;
    const std::string name = image->get<std::string>();
    const GameFile found = findGameFile(gameFolderOf(*asset.file), name);
    if (found == GameFile::Present) return std::nullopt;
    Finding f;
    f.code = "CW702";
    f.file = place.first;
    // The position is looked up by the address of the value inside the asset's JSON, so `image`
    // must not point to a copy.
    f.at = asset.file->positionOf(image);
    f.path = "assets/" + asset.name + ".image";
    f.message = found == GameFile::Outside
                    ? fmt::format("the image \"{}\" of \"{}\" is outside the game's folder", name, asset.name)
                    : fmt::format("the image file \"{}\" of \"{}\" does not exist", name, asset.name);
    f.hint = "the path is relative to the folder of game.json";
    return f;
}

} // namespace

void AssetFindings::scan(const SceneModel& scene) {
    auto use = [&](const std::string& s) { used_.insert(s); };
    for (const auto& node : scene.objects)
        for (const ComponentNode& c : node->components)
            forEachString(*c.json, use);
    for (const auto& asset : scene.assets) {
        for (const auto& [key, value] : asset->json->items())
            if (key != "type") forEachString(value, use);
        const SourcePosition at = asset->file->positionOf(asset->json);
        Place place{asset->file->name, {at.line, at.column}};
        // The lookup comes first so that definition(), which searches the disk for the image, does
        // not run again for an asset file that several scenes include.
        if (!defined_.contains(place)) defined_.emplace(place, definition(*asset, place));
    }
}

AssetFindings::Definition AssetFindings::definition(const AssetNode& asset, const Place& place) {
    return {asset.name, asset.type ? asset.type->name : std::string("asset"), missingImage(asset, place)};
}

std::vector<Finding> AssetFindings::findings() const {
    std::vector<Finding> out;
    for (const auto& [place, asset] : defined_) {
        if (asset.imageMissing) out.push_back(*asset.imageMissing);
        // Uses are matched by name alone, so one use covers every definition of that name. The
        // image finding above does not depend on it: one asset can yield both codes.
        if (used_.contains(asset.name)) continue;
        Finding f;
        f.code = "CW701";
        f.file = place.first;
        f.at = {place.second.first, place.second.second};
        f.path = "assets/" + asset.name;
        f.message = fmt::format("the {} \"{}\" is defined but nothing uses it", asset.type, asset.name);
        f.hint = "remove it, or refer to it by name";
        out.push_back(std::move(f));
    }
    return out;
}

} // namespace casework

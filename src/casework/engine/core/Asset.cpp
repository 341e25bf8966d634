/*
 * Registers the asset types and describes the fields that content may author for them, then
 * implements the library that owns the assets of a run. Each description ties a field's authored
 * name to a member, so renaming the string changes what content files must write. The library keys
 * its assets by name, whatever their type, and the first asset to take a name keeps it.
 */
#include "casework/engine/core/Asset.h"

#include "casework/engine/core/TypeBuilder.h"

namespace casework {

CASEWORK_REGISTER(Asset)
CASEWORK_REGISTER(Sprite)
CASEWORK_REGISTER(Material)
CASEWORK_REGISTER(AudioClip)
CASEWORK_REGISTER(CurveAsset)
CASEWORK_REGISTER(GradientAsset)
CASEWORK_REGISTER(DataAsset)

void Asset::describe(TypeBuilder<Asset>& t) {
    t.summary("Base of every asset.");
}
void Sprite::describe(TypeBuilder<Sprite>& t) {
    t.summary(
        "A picture, known by name; `image` names its file in the game's folder (SVG or PNG) for viewers.");
    t.authored("image", &Sprite::image,
               "picture file (SVG or PNG) under the game folder a viewer draws; empty: known by name only");
}
void Material::describe(TypeBuilder<Material>& t) {
    t.summary("A material of a mesh renderer; `image` names a picture file a viewer draws for the renderer.");
    t.authored(
        "image", &Material::image,
        "picture file (SVG or PNG) under the game folder a viewer draws facing the camera; empty: a marker");
}
void AudioClip::describe(TypeBuilder<AudioClip>& t) {
    t.summary("A sound clip with its length in seconds.");
    // `file` may stay empty: the missing-voice-file lint rule skips such a clip.
    t.authored("length", &AudioClip::length, "seconds the clip plays; 0 cannot play")
        .authored("file", &AudioClip::file,
                  "sound file under the game folder that check looks for; empty: not recorded yet");
}
void CurveAsset::describe(TypeBuilder<CurveAsset>& t) {
    t.summary("A named curve; curve fields may name it instead of writing their keys.");
    t.authored("curve", &CurveAsset::curve, "the curve scripts refer to by this asset's name");
}
void GradientAsset::describe(TypeBuilder<GradientAsset>& t) {
    t.summary("A named colour gradient.");
    t.authored("gradient", &GradientAsset::gradient, "the gradient scripts refer to by this asset's name");
}
void DataAsset::describe(TypeBuilder<DataAsset>& t) {
    t.summary("Base of authored data records.");
}

// `asset` must not be null, since its name is read first. A refused asset is destroyed on return,
// so pointers to it must not be kept.
Asset* AssetLibrary::add(std::unique_ptr<Asset> asset) {
    // Claims the name with an empty slot, so one lookup both detects a duplicate and finds the
    // place to fill.
    auto [it, inserted] = assets_.try_emplace(asset->name, nullptr);
    if (!inserted) return nullptr;
    it->second = std::move(asset);
    return it->second.get();
}

// The typed `find` in the header casts this result, so it gives null for an unknown name and for
// an asset of another type.
Asset* AssetLibrary::find(const std::string& name) const {
    auto it = assets_.find(name);
    return it == assets_.end() ? nullptr : it->second.get();
}

} // namespace casework

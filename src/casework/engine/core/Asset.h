#pragma once
// Assets: named, immutable authored resources that scripts refer to (sprites, audio clips, materials,
// curves, colour gradients, data records). The world's AssetLibrary owns them for the whole run, so a
// `const Sprite*` held by any script stays valid; scenes that share an asset share one object.

#include "casework/engine/core/TypeDecl.h"
#include "casework/engine/math/ColorGradient.h"
#include "casework/engine/math/Curve.h"

#include <map>
#include <memory>
#include <string>

namespace casework {

class TypeInfo;

class Asset {
    CASEWORK_TYPE(Asset, void)

public:
    static void describe(TypeBuilder<Asset>& t);
    virtual ~Asset() = default;
    /// The asset's name, unique within the game.
    std::string name;
    /// Registered type of the asset (set when it is created through the registry or the library).
    const TypeInfo* assetType = nullptr;
};

/// A picture, known by name.
class Sprite : public Asset {
    CASEWORK_TYPE(Sprite, Asset)

public:
    static void describe(TypeBuilder<Sprite>& t);
    /// Optional picture file (SVG or PNG) relative to the game's folder, e.g. "pictures/badge.svg": what
    /// a viewer draws for the sprite. Empty (the default): the sprite is known by its name only. The game
    /// logic never reads it.
    std::string image;
};
/// A material of a mesh renderer, known by name.
class Material : public Asset {
    CASEWORK_TYPE(Material, Asset)

public:
    static void describe(TypeBuilder<Material>& t);
    /// Optional picture file (SVG or PNG) relative to the game's folder: what a viewer draws for a mesh
    /// renderer with this material, facing the camera. Empty (the default): the renderer is drawn as a
    /// marker. The game logic never reads it.
    std::string image;
};
/// A sound with its length.
class AudioClip : public Asset {
    CASEWORK_TYPE(AudioClip, Asset)

public:
    static void describe(TypeBuilder<AudioClip>& t);
    float length = 0.0f; ///< seconds; a clip of length 0 cannot play
    /// Optional sound file relative to the game's folder, e.g. "voices/l1-intro.1.ogg": the recording a
    /// build ships, which `casework check` looks for (never outside the folder). Empty (the default): not
    /// recorded yet. The game logic never reads it.
    std::string file;
};
/// A curve kept as a named asset (fields of type Curve copy its value).
class CurveAsset : public Asset {
    CASEWORK_TYPE(CurveAsset, Asset)

public:
    static void describe(TypeBuilder<CurveAsset>& t);
    Curve curve;
};
/// A colour gradient kept as a named asset.
class GradientAsset : public Asset {
    CASEWORK_TYPE(GradientAsset, Asset)

public:
    static void describe(TypeBuilder<GradientAsset>& t);
    ColorGradient gradient;
};
/// Base of authored data records (for example the content of a mini-game).
class DataAsset : public Asset {
    CASEWORK_TYPE(DataAsset, Asset)

public:
    static void describe(TypeBuilder<DataAsset>& t);
};

/// Owner of every asset of a run.
class AssetLibrary {
public:
    /// Adds an asset (replacing none: a second asset with the same name is refused and returned null).
    Asset* add(std::unique_ptr<Asset> asset);
    /// The asset with this name, or null.
    Asset* find(const std::string& name) const;
    template <class T>
    T* find(const std::string& name) const {
        return dynamic_cast<T*>(find(name));
    }
    std::size_t size() const { return assets_.size(); }

private:
    std::map<std::string, std::unique_ptr<Asset>, std::less<>> assets_;
};

} // namespace casework

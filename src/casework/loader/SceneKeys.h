#pragma once
// SceneKeys: the keys of the scene format, once. The composer checks files against these lists (and
// names them in its messages), the reader reads the values under them, and the schema describes them;
// a key added here is a key of the format, so all three follow it.

#include <array>
#include <string>
#include <string_view>

namespace casework::scenekeys {

// Keys of a file. A scene file holds all of them; a part file (included into an object list) all but
// "name"; an asset file (a scene's top-level "include") only "include" and "assets".
inline constexpr std::string_view kName = "name";           ///< a scene's name, or an object's
inline constexpr std::string_view kInclude = "include";     ///< asset files to read, or a part to splice
inline constexpr std::string_view kAssets = "assets";       ///< assets by name {"name": {"type": ...}}
inline constexpr std::string_view kObjects = "objects";     ///< the top-level objects, in order
inline constexpr std::string_view kTemplates = "templates"; ///< objects to copy, never built themselves

inline constexpr std::array kSceneFileKeys{kName, kInclude, kAssets, kObjects, kTemplates};
inline constexpr std::array kPartFileKeys{kInclude, kAssets, kObjects, kTemplates};
inline constexpr std::array kAssetFileKeys{kAssets, kInclude};

// Keys of an object (besides kName).
inline constexpr std::string_view kId = "id";                 ///< a unique id references name it by
inline constexpr std::string_view kActive = "active";         ///< the own active flag; true when absent
inline constexpr std::string_view kTag = "tag";               ///< "Untagged" when absent
inline constexpr std::string_view kLayer = "layer";           ///< 0..kMaxLayer (SceneObject.h); 0 when absent
inline constexpr std::string_view kPosition = "position";     ///< local, [x, y, z]
inline constexpr std::string_view kRotation = "rotation";     ///< local, as the rotation codec reads it
inline constexpr std::string_view kScale = "scale";           ///< local, [x, y, z]
inline constexpr std::string_view kComponents = "components"; ///< components, each {"type": ..., fields}
inline constexpr std::string_view kChildren = "children";     ///< objects (or includes) below, in order

/// The key of a component or an asset that names its registered type; the other keys are its fields.
inline constexpr std::string_view kType = "type";

/// A component of this type (or one derived from it) may hold, in place of the list under kDialogs,
/// {"include": "relative/path.dlg"}: its dialogues written as a dialogue script.
inline constexpr std::string_view kDialogScriptHost = "DialogManager";
inline constexpr std::string_view kDialogs = "Dialogs";

/// Every key an object may hold, in the order the messages list them.
inline constexpr std::array kObjectKeys{kName,     kId,       kActive, kTag,        kLayer,
                                        kPosition, kRotation, kScale,  kComponents, kChildren};

/// The keys of a list joined for a message: "name, id, active".
template <std::size_t N>
std::string joined(const std::array<std::string_view, N>& keys) {
    std::string out;
    for (std::string_view k : keys)
        out.append(out.empty() ? "" : ", ").append(k);
    return out;
}

/// True if `key` is one of `keys`.
template <std::size_t N>
bool contains(const std::array<std::string_view, N>& keys, std::string_view key) {
    for (std::string_view k : keys)
        if (k == key) return true;
    return false;
}

} // namespace casework::scenekeys

#pragma once
// ComponentCheck: what a lint rule sees of the component it checks and its scene: the bindings of every
// callback list in the scene, the game's scene names, and where to report a finding. Field paths are the
// loader's ("Dialogs[2].Answers[0].IDNextDialog"); the finding gets the file, line and column of that
// field as it was written.

#include "casework/engine/core/Reflection.h"
#include "casework/lint/NameIndex.h"

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace casework {

class Component;
class SceneLint;
class SceneObject;
struct ObjectNode;
struct SourceFile;
struct WorldSettings;

/// Where a file that a record names, relative to the game's folder, is.
enum class GameFile { Present, Missing, Outside };

/// Looks `name` up below `root` (the game's folder), symlinks and ".." resolved: Outside when it leads out
/// of the folder (an absolute path, "../x"), so that no rule looks at a file elsewhere on the disk.
GameFile findGameFile(const std::filesystem::path& root, const std::string& name);
/// The game's folder: the folder that `file`'s name (relative to it) is written from.
std::filesystem::path gameFolderOf(const SourceFile& file);

/// One binding of a callback list, anywhere in the scene.
struct Binding {
    const ObjectNode* node = nullptr;  ///< the object holding the list
    std::size_t component = 0;         ///< index of the component holding the list on `node`
    std::string field;                 ///< "Scenarios[0].EventsSettings[1].KivoEvents[0]"
    const Component* target = nullptr; ///< null for a built-in object operation
    std::string call;                  ///< "DialogManager.StartDialog"
    Json argument;                     ///< as written by the registry (null without an argument)
    std::string operation() const { return call.substr(call.find('.') + 1); }
};

class ComponentCheck {
public:
    ComponentCheck(SceneLint& scene, const ObjectNode& node, std::size_t component)
        : scene_(scene), node_(node), component_(component) {}

    /// Reports a finding at `field` of this component (empty: the component itself).
    void report(const std::string& code, std::string_view field, std::string message, std::string hint = {});
    /// Reports a finding at `field` of binding `b` (".arg": its argument), where the binding was written.
    void reportAt(const Binding& b, const std::string& code, std::string_view field, std::string message,
                  std::string hint = {});
    /// Every binding of the scene that calls `operation` on `target`.
    std::vector<const Binding*> callsTo(const Component& target, std::string_view operation) const;
    /// Every binding of the scene.
    const std::vector<Binding>& bindings() const;
    /// The scene names of the game's manifest.
    const NameIndex& sceneNames() const;
    /// The characters a second the game's manifest says its players read (GameSettings::readingSpeed); 0
    /// when it sets none.
    float readingSpeed() const;
    /// The world's settings from the game's manifest (the fixed step) and the frame time of a headless run.
    const WorldSettings& worldSettings() const;
    float frameTime() const;
    /// A file that a record of the scene names relative to the game's folder (see findGameFile).
    GameFile gameFile(const std::string& name) const;
    /// Every built component of the scene that is a `type` (subclasses included), in scene order.
    std::vector<const Component*> componentsOf(const TypeInfo& type) const;
    /// Whether any binding of the scene calls one of `operations` (on any target).
    bool anyCall(std::initializer_list<std::string_view> operations) const;
    /// A field of `c` as the registry writes it (references as null): for fields a script keeps to itself.
    static Json written(const Component& c, std::string_view field);

private:
    SceneLint& scene_;
    const ObjectNode& node_;
    std::size_t component_;
};

} // namespace casework

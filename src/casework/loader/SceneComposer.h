#pragma once
// SceneComposer: turns a scene file into a SceneModel, splicing in part files ({"include": "path"} inside
// an "objects", "templates" or "children" list) and shared asset files (the scene's top-level "include"
// list) and dialogue scripts (a DialogManager's "Dialogs": {"include": "level1.dlg"}), and checks the shape
// of every object, component and asset entry. Field values are checked later by SceneReader.

#include "casework/loader/SceneModel.h"

namespace casework {

/// The deepest tree of objects in a scene, counted across part files: walks of the tree (paths, building,
/// dumps) then stay within a small stack.
inline constexpr std::size_t kMaxObjectDepth = 100;
/// The longest chain of files including files (scene, parts and asset files).
inline constexpr std::size_t kMaxIncludeDepth = 32;

class SceneComposer {
public:
    SceneComposer(SourceFiles& files, LoadErrors& errors) : files_(files), errors_(errors) {}

    /// The composed scene, or null when the scene file itself could not be read. Problems in its parts
    /// are reported and the rest is still composed, so that one run finds as many errors as it can.
    std::unique_ptr<SceneModel> compose(const std::filesystem::path& sceneFile);

private:
    void readAssetFiles(const Json& list, const SourceFile& from, std::vector<std::filesystem::path>& stack);
    void readAssets(const Json& assets, const SourceFile& file, bool shared);
    void readList(const Json& list, const SourceFile& file, ObjectNode* parent, bool isTemplate,
                  std::vector<ObjectNode*>& out, std::string_view where,
                  std::vector<std::filesystem::path>& stack);
    void includePart(const Json& entry, const SourceFile& from, ObjectNode* parent, bool isTemplate,
                     std::vector<ObjectNode*>& out, std::string_view where,
                     std::vector<std::filesystem::path>& stack);
    ObjectNode* readObject(const Json& j, const SourceFile& file, ObjectNode* parent, bool isTemplate,
                           std::string_view where, std::vector<std::filesystem::path>& stack);
    void readComponents(const Json& list, ObjectNode& node);
    const Json* includeScript(const Json& component, ObjectNode& node, const std::string& where,
                              const DialogueScript*& script);
    const SourceFile* enter(const std::string& target, const SourceFile& from, const Json* at,
                            std::string_view where, std::vector<std::filesystem::path>& stack);
    void assignPaths(const std::vector<ObjectNode*>& siblings, const std::string& prefix);
    void registerIds();

    SourceFiles& files_;
    LoadErrors& errors_;
    SceneModel* model_ = nullptr;
};

} // namespace casework

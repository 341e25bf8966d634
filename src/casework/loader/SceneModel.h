#pragma once
// SceneModel: a scene file with its included parts and asset files composed into one tree, every object
// and asset known by id or name, ready to be checked or built. It points into the parsed files (SourceFiles
// must outlive it) and holds nothing of a World.

#include "casework/loader/SourceFiles.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace casework {

class TypeInfo;

struct ComponentNode {
    const Json* json = nullptr;
    const TypeInfo* type = nullptr;
    std::string label; ///< "Type", or "Type[k]" for the k-th component of the same type on the object
    /// The dialogue script that a DialogManager's "Dialogs" includes ({"include": "level1.dlg"}); `json`
    /// then holds the script's records in its place, and `authored` the component as written.
    const DialogueScript* script = nullptr;
    const Json* authored = nullptr;
};

struct ObjectNode {
    std::size_t index = 0; ///< position in SceneModel::objects
    const Json* json = nullptr;
    const SourceFile* file = nullptr; ///< where the object was authored
    std::string name;
    std::string id;   ///< empty: none
    std::string path; ///< "Canvas/Panel/Button[1]", "template AnswerButton/Label" for templates
    bool isTemplate = false;
    ObjectNode* parent = nullptr;
    std::size_t depth = 1; ///< 1 for a top-level object or template, its parent's depth + 1 below
    std::vector<ObjectNode*> children;
    std::vector<ComponentNode> components;
};

struct AssetNode {
    std::size_t index = 0;
    std::string name;
    const Json* json = nullptr;
    const SourceFile* file = nullptr;
    const TypeInfo* type = nullptr;
    /// Declared in a shared asset file (top-level "include"): loaded into a world once, and unable to
    /// refer to scene objects.
    bool shared = false;
};

struct SceneModel {
    std::string name;
    const SourceFile* file = nullptr;
    std::vector<std::unique_ptr<ObjectNode>> objects; ///< every object, parents before children
    std::vector<ObjectNode*> roots;                   ///< top-level scene objects in order
    std::vector<ObjectNode*> templates;               ///< top-level templates in order
    std::map<std::string, ObjectNode*, std::less<>> ids;
    std::vector<std::unique_ptr<AssetNode>> assets;
    std::map<std::string, AssetNode*, std::less<>> assetsByName;
    /// Components whose included dialogue script has been put in place of the include.
    std::vector<std::unique_ptr<Json>> expanded;
};

} // namespace casework

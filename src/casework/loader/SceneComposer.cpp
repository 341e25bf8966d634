/*
 * Turns a scene file, with the part and asset files it includes, into one SceneModel: a flat list
 * of objects linked into trees, a list of assets and a table of ids. compose() reads the whole
 * structure first, with readList(), includePart() and readObject() calling each other down the
 * tree; then it assigns paths, reads components and registers ids, since those later steps quote
 * the paths in their errors. A stack of the files being read travels along for the depth and cycle
 * checks. Nodes point into the JSON of the loaded files, which must therefore outlive the model.
 */
#include "casework/loader/SceneComposer.h"

#include "casework/engine/core/NearMatch.h"
#include "casework/engine/core/Reflection.h"
#include "casework/loader/SceneKeys.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>

namespace casework {
using namespace scenekeys;
namespace {

std::string joinQuoted(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names)
        out += (out.empty() ? "" : ", ") + n;
    return out;
}

} // namespace

// Returns null only when the file cannot be loaded or is not a JSON object. After any other
// problem the model still comes back, possibly with parts left out, so the caller has to look at
// the errors before using it.
std::unique_ptr<SceneModel> SceneComposer::compose(const std::filesystem::path& sceneFile) {
    const SourceFile* file = files_.load(sceneFile, errors_);
    if (!file) return nullptr;
    auto model = std::make_unique<SceneModel>();
    // The helpers add to the model through this borrowed pointer; the local unique_ptr keeps
    // ownership until it is returned.
    model_ = model.get();
    model->file = file;
    const Json& j = file->json;
    if (!j.is_object()) {
        errors_.add(file->name, "", "a scene file holds one JSON object {\"name\": ..., \"objects\": [...]}");
        return nullptr;
    }
    for (const auto& [key, value] : j.items())
        if (!contains(kSceneFileKeys, key))
            errors_.add(file->name, key,
                        "unknown key in a scene file (its keys: " + joined(kSceneFileKeys) + ")",
                        file->positionOf(&value));
    // A missing name does not stop the reading: the model's name stays unset and the rest of the
    // file is still checked.
    if (!j.contains(kName) || !j[kName].is_string() || j[kName].get<std::string>().empty())
        errors_.add(file->name, "name", "a scene needs a non-empty \"name\" (the name scripts load it by)",
                    file->positionOf(j.contains(kName) ? &j[kName] : &j));
    else
        model->name = j[kName].get<std::string>();

    // The scene itself is the first entry, so a part that includes the scene again is found as a
    // cycle, and the scene counts towards the include depth.
    std::vector<std::filesystem::path> stack{file->path};
    // Shared assets come before the scene's own, so when both define a name, the error falls on
    // the scene's definition and the shared one stays.
    if (j.contains(kInclude)) readAssetFiles(j[kInclude], *file, stack);
    if (j.contains(kAssets)) readAssets(j[kAssets], *file, false);
    if (j.contains(kObjects)) readList(j[kObjects], *file, nullptr, false, model->roots, kObjects, stack);
    if (j.contains(kTemplates))
        readList(j[kTemplates], *file, nullptr, true, model->templates, kTemplates, stack);

    // Paths wait until all lists are read, because objects from part files join the same siblings
    // and are numbered with them. They have to be set before the loop below, which uses them in
    // its errors.
    assignPaths(model->roots, "");
    assignPaths(model->templates, "template ");
    // The flat list holds the objects of scene and templates alike, children included, so one loop
    // reaches them all without recursion.
    for (const auto& node : model->objects) {
        if (node->json->contains(kComponents)) readComponents((*node->json)[kComponents], *node);
        for (const auto& [key, value] : node->json->items())
            if (!contains(kObjectKeys, key))
                errors_.add(node->file->name, node->path + "." + key,
                            "unknown key in an object (its keys: " + joined(kObjectKeys) + ")",
                            node->file->positionOf(&value));
    }
    // Runs after the paths are set, as the message for a duplicate names both objects by path.
    registerIds();
    model_ = nullptr;
    return model;
}

// Resolves an include relative to the folder of the file that names it and loads it, or reports
// why not and returns null. It only reads the stack: the caller pushes the returned file before
// reading what it includes and pops it afterwards.
const SourceFile* SceneComposer::enter(const std::string& target, const SourceFile& from, const Json* at,
                                       std::string_view where, std::vector<std::filesystem::path>& stack) {
    std::string problem;
    std::filesystem::path path;
    if (!files_.locate(target, from.path.parent_path(), path, problem)) {
        errors_.add(from.name, std::string(where), problem, from.positionOf(at));
        return nullptr;
    }
    // Tested before the file is loaded, which also bounds the recursion of the readers. The stack
    // includes the scene, so with a limit of 3 a scene may include a file that includes another,
    // and that last one may include nothing.
    if (stack.size() >= kMaxIncludeDepth) {
        errors_.add(from.name, std::string(where),
                    fmt::format("includes nest deeper than {} files (the limit of a scene); include the "
                                "innermost parts from a file nearer the scene",
                                kMaxIncludeDepth),
                    from.positionOf(at));
        return nullptr;
    }
    // Only files still being read are on the stack, so the same part included twice side by side
    // is no cycle. If A includes B and B includes A, the stack is A, B and the message reads "A ->
    // B -> A".
    if (std::find(stack.begin(), stack.end(), path) != stack.end()) {
        std::string chain;
        for (const auto& p : stack)
            chain += files_.nameOf(p) + " -> ";
        errors_.add(from.name, std::string(where), "include cycle: " + chain + files_.nameOf(path),
                    from.positionOf(at));
        return nullptr;
    }
    // The count taken before loading lets cannotOpen() look only at errors that this load adds.
    // The extra error then points at the include entry, where the wrong path was written.
    const std::size_t before = errors_.size();
    const SourceFile* file = files_.load(path, errors_);
    if (errors_.cannotOpen(before, files_.nameOf(path)))
        errors_.add(from.name, std::string(where),
                    fmt::format("includes \"{}\", which cannot be opened", target), from.positionOf(at));
    if (!file) return nullptr;
    if (!file->json.is_object()) {
        errors_.add(file->name, "", "an included file holds one JSON object");
        return nullptr;
    }
    return file;
}

// Follows the includes of asset files depth first: the assets of an included file are added before
// those of the file that includes it. A bad entry is reported and skipped, and the others are
// still read.
void SceneComposer::readAssetFiles(const Json& list, const SourceFile& from,
                                   std::vector<std::filesystem::path>& stack) {
    if (!list.is_array()) {
        errors_.add(from.name, "include", "expected a list of asset file paths", from.positionOf(&list));
        return;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string where = fmt::format("include[{}]", i);
        if (!list[i].is_string()) {
            errors_.add(from.name, where, "expected a path (a string) relative to this file",
                        from.positionOf(&list[i]));
            continue;
        }
        const SourceFile* file = enter(list[i].get<std::string>(), from, &list[i], where, stack);
        if (!file) continue;
        for (const auto& [key, value] : file->json.items())
            if (!contains(kAssetFileKeys, key))
                errors_.add(file->name, key, "an asset file holds only \"assets\" and \"include\"",
                            file->positionOf(&value));
        // Push and pop enclose everything read on behalf of this file, with no way out between
        // them; a return or continue added here would leave a stale entry and cause false cycle
        // errors.
        stack.push_back(file->path);
        if (file->json.contains(kInclude)) readAssetFiles(file->json[kInclude], *file, stack);
        if (file->json.contains(kAssets)) readAssets(file->json[kAssets], *file, true);
        stack.pop_back();
    }
}

// Adds each well-formed asset to the model under its name; `shared` is true for those that come
// from an asset file and false for those written in a scene or part file.
void SceneComposer::readAssets(const Json& assets, const SourceFile& file, bool shared) {
    if (!assets.is_object()) {
        errors_.add(file.name, "assets", "expected an object of assets by name {\"name\": {\"type\": ...}}",
                    file.positionOf(&assets));
        return;
    }
    for (const auto& [name, j] : assets.items()) {
        const std::string where = "assets/" + name;
        if (!j.is_object() || !j.contains(kType) || !j[kType].is_string()) {
            errors_.add(file.name, where, "an asset is an object with its \"type\" ({\"type\": \"Sprite\"})",
                        file.positionOf(&j));
            continue;
        }
        const std::string typeName = j[kType].get<std::string>();
        const TypeInfo* type = TypeRegistry::instance().find(typeName);
        // An asset type without createAsset cannot be built, so it is treated like an unknown
        // name, and the list of types in the message leaves it out as well.
        if (!type || type->kind != TypeKind::Asset || !type->createAsset) {
            std::vector<std::string> names;
            for (const auto& t : TypeRegistry::instance().all())
                if (t->kind == TypeKind::Asset && t->createAsset) names.push_back(t->name);
            std::string hint = NearMatch::suggest(typeName, names);
            errors_.add(file.name, where + ".type",
                        fmt::format("unknown asset type \"{}\"{} (asset types: {})", typeName,
                                    hint.empty() ? "" : "; " + hint, joinQuoted(names)),
                        file.positionOf(&j[kType]));
            continue;
        }
        // The first definition of a name wins. A file can be reached twice when two files both
        // include it; its assets are then found with the same source file and passed over without
        // an error.
        if (auto it = model_->assetsByName.find(name); it != model_->assetsByName.end()) {
            if (it->second->file == &file) continue; // the same file reached twice: one definition
            errors_.add(file.name, where,
                        fmt::format("asset \"{}\" is also defined in {}; asset names are unique in a game",
                                    name, it->second->file->name),
                        file.positionOf(&j));
            continue;
        }
        auto node = std::make_unique<AssetNode>();
        // Taken before the node is appended, so the index equals the asset's position in the
        // model's list.
        node->index = model_->assets.size();
        node->name = name;
        node->json = &j;
        node->file = &file;
        node->type = type;
        node->shared = shared;
        // The map keeps a plain pointer to a node that the list owns; moving the unique_ptr into
        // the list does not change the node's address.
        model_->assetsByName[name] = node.get();
        model_->assets.push_back(std::move(node));
    }
}

// Appends the list's objects to `out` in order, with an include replaced by the objects of its
// part. A list of A, an include of a part holding B and C, and then D gives A, B, C, D as
// siblings.
void SceneComposer::readList(const Json& list, const SourceFile& file, ObjectNode* parent, bool isTemplate,
                             std::vector<ObjectNode*>& out, std::string_view where,
                             std::vector<std::filesystem::path>& stack) {
    if (!list.is_array()) {
        errors_.add(file.name, std::string(where), "expected a list of objects", file.positionOf(&list));
        return;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string itemWhere = fmt::format("{}[{}]", where, i);
        const Json& item = list[i];
        // An entry with an "include" key goes this way even if it has other keys as well, so that
        // includePart() can refuse the mixture instead of reading it as an object.
        if (item.is_object() && item.contains(kInclude)) {
            includePart(item, file, parent, isTemplate, out, itemWhere, stack);
            continue;
        }
        // Rejected items come back as null and are not appended, so the sibling lists hold no null
        // pointers.
        if (ObjectNode* node = readObject(item, file, parent, isTemplate, itemWhere, stack))
            out.push_back(node);
    }
}

void SceneComposer::includePart(const Json& entry, const SourceFile& from, ObjectNode* parent,
                                bool isTemplate, std::vector<ObjectNode*>& out, std::string_view where,
                                std::vector<std::filesystem::path>& stack) {
    if (entry.size() != 1 || !entry[kInclude].is_string()) {
        errors_.add(from.name, std::string(where),
                    "an include entry is {\"include\": \"relative/path.json\"} and nothing else",
                    from.positionOf(&entry));
        return;
    }
    const SourceFile* part = enter(entry[kInclude].get<std::string>(), from, &entry[kInclude], where, stack);
    if (!part) return;
    const Json& j = part->json;
    for (const auto& [key, value] : j.items()) {
        // The name gets its own message because a whole scene included by mistake shows itself
        // this way. The part is read on regardless, so its other problems are reported too.
        if (key == kName)
            errors_.add(part->name, "name",
                        "a part file has no \"name\" (only a scene has one); "
                        "is this a scene included by mistake?",
                        part->positionOf(&value));
        else if (!contains(kPartFileKeys, key))
            errors_.add(part->name, key,
                        "unknown key in a part file (its keys: " + joined(kPartFileKeys) + ")",
                        part->positionOf(&value));
    }
    stack.push_back(part->path);
    if (j.contains(kInclude)) readAssetFiles(j[kInclude], *part, stack);
    if (j.contains(kAssets)) readAssets(j[kAssets], *part, false);
    // Passing on the same parent and `out` makes the part's objects siblings of the entries around
    // the include, and `isTemplate` carries over from the list that includes it.
    if (j.contains(kObjects)) readList(j[kObjects], *part, parent, isTemplate, out, kObjects, stack);
    if (j.contains(kTemplates))
        readList(j[kTemplates], *part, nullptr, true, model_->templates, kTemplates, stack);
    stack.pop_back();
}

// Creates the node for one object and then its children. An object that is not a JSON object or
// has no usable name gives null, and its children are not read.
ObjectNode* SceneComposer::readObject(const Json& j, const SourceFile& file, ObjectNode* parent,
                                      bool isTemplate, std::string_view where,
                                      std::vector<std::filesystem::path>& stack) {
    // Paths do not exist yet at this stage, so errors are placed by the parent's name and the
    // position in its list, such as "Runner.children[2]".
    const std::string place = parent ? parent->name + "." + std::string(where) : std::string(where);
    if (!j.is_object()) {
        errors_.add(file.name, place,
                    "expected an object {\"name\": ..., \"components\": [...]} or an include",
                    file.positionOf(&j));
        return nullptr;
    }
    if (!j.contains(kName) || !j[kName].is_string()) {
        errors_.add(file.name, place, "an object needs a \"name\" (a string)",
                    file.positionOf(j.contains(kName) ? &j[kName] : &j));
        return nullptr;
    }
    auto owned = std::make_unique<ObjectNode>();
    ObjectNode* node = owned.get();
    node->depth = parent ? parent->depth + 1 : 1;
    // The node is appended before its children are read, so its index is its position in the
    // model's list and a parent comes before its descendants there.
    node->index = model_->objects.size();
    node->json = &j;
    node->file = &file;
    node->name = j[kName].get<std::string>();
    node->isTemplate = isTemplate;
    node->parent = parent;
    // `owned` is empty after this; `node` stays valid while the list grows, since only the
    // unique_ptr moves and not the object behind it.
    model_->objects.push_back(std::move(owned));
    if (j.contains(kId)) {
        // A bad id is reported but the object is kept with an empty one, which registerIds()
        // passes over.
        if (j[kId].is_string() && !j[kId].get<std::string>().empty())
            node->id = j[kId].get<std::string>();
        else
            errors_.add(file.name, place + ".id", "an id is a non-empty string", file.positionOf(&j[kId]));
    }
    if (!j.contains(kChildren)) return node;
    // Roots have depth 1 and each level adds one, so the test for equality is enough to stop the
    // recursion. An empty child list is still accepted at the deepest level. Parts keep the
    // including parent, so splitting a tree over files does not reset the depth.
    if (node->depth == kMaxObjectDepth && !(j[kChildren].is_array() && j[kChildren].empty())) {
        errors_.add(file.name, place + ".children",
                    fmt::format("objects nest deeper than {} levels (the limit of a scene, counted across "
                                "part files)",
                                kMaxObjectDepth),
                    file.positionOf(&j[kChildren]));
        return node;
    }
    readList(j[kChildren], file, node, isTemplate, node->children, kChildren, stack);
    return node;
}

// Needs the node's path, so it must not run before assignPaths(). Each bad component is reported
// and left out, and the rest of the list is still read.
void SceneComposer::readComponents(const Json& list, ObjectNode& node) {
    if (!list.is_array()) {
        errors_.add(node.file->name, node.path + ".components",
                    "expected a list of components [{\"type\": ...}]", node.file->positionOf(&list));
        return;
    }
    std::map<const TypeInfo*, int> seen; // components of each type so far, for their labels
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& c = list[i];
        const std::string where = fmt::format("{}.components[{}]", node.path, i);
        if (!c.is_object() || !c.contains(kType) || !c[kType].is_string()) {
            errors_.add(node.file->name, where,
                        "a component is an object with its \"type\" ({\"type\": \"UiText\"})",
                        node.file->positionOf(&c));
            continue;
        }
        const std::string typeName = c[kType].get<std::string>();
        const TypeInfo* type = TypeRegistry::instance().find(typeName);
        if (!type || type->kind == TypeKind::Asset || !type->createComponent) {
            // Suggestions are drawn only from types that can be created as components, so a hint
            // does not lead to another refusal.
            std::vector<std::string> names;
            for (const auto& t : TypeRegistry::instance().all())
                if (t->kind != TypeKind::Asset && t->createComponent) names.push_back(t->name);
            std::string why = !type                           ? "unknown component type"
                              : type->kind == TypeKind::Asset ? "an asset type cannot be a component:"
                                                              : "abstract type cannot be a component:";
            // A hint is given only for a name that no type has; an asset or abstract type was
            // spelled correctly, so a similar name would mislead.
            std::string hint = type ? std::string() : NearMatch::suggest(typeName, names);
            errors_.add(node.file->name, where + ".type",
                        fmt::format("{} \"{}\"{}", why, typeName, hint.empty() ? "" : "; " + hint),
                        node.file->positionOf(&c[kType]));
            continue;
        }
        // Counted only after the checks above, so rejected entries do not use up a number. The
        // first UiText is labelled "UiText" and the next "UiText[1]", whatever their places in the
        // list.
        const int same = seen[type]++;
        const DialogueScript* script = nullptr;
        const Json* json = includeScript(c, node, where, script);
        // `json` may be an expanded copy, so the entry also keeps the address of the component as
        // authored: positions are looked up by the address of a value in the file, and the copy's
        // values have other addresses.
        node.components.push_back(
            {json, type, same ? fmt::format("{}[{}]", type->name, same) : type->name, script, &c});
    }
}

// Returns the component itself unless its "Dialogs" is an object on the dialogue host type or a
// type derived from it; then it returns a copy with the script's dialogues in that place. `script`
// stays null when no script was loaded.
const Json* SceneComposer::includeScript(const Json& component, ObjectNode& node, const std::string& where,
                                         const DialogueScript*& script) {
    // Looked up once, on the first call, and kept; the types have to be registered before then, or
    // no component would have its script included.
    static const TypeInfo* const manager = TypeRegistry::instance().find(std::string(kDialogScriptHost));
    const auto dialogs = component.find(kDialogs);
    // A list under "Dialogs" is dialogue written in place and passes through untouched. The type
    // lookup below is dereferenced without a test because readComponents() has already found that
    // type.
    if (!manager || dialogs == component.end() || !dialogs->is_object() ||
        !TypeRegistry::instance().find(component[kType].get<std::string>())->isA(*manager))
        return &component;
    // The change is made on a copy because the file's JSON is const here and may be read again for
    // another include of the same file.
    auto expanded = std::make_unique<Json>(component);
    // A failed include leaves no dialogues, so that the reader does not report the include as a bad list.
    (*expanded)[kDialogs] = Json::array();
    if (dialogs->size() != 1 || !dialogs->contains(kInclude) || !(*dialogs)[kInclude].is_string()) {
        errors_.add(node.file->name, where + ".Dialogs",
                    "\"Dialogs\" is a list of dialogues or {\"include\": \"relative/path.dlg\"}, a dialogue "
                    "script",
                    node.file->positionOf(&*dialogs));
    } else {
        std::string problem;
        std::filesystem::path path;
        if (!files_.locate((*dialogs)[kInclude].get<std::string>(), node.file->path.parent_path(), path,
                           problem))
            errors_.add(node.file->name, where + ".Dialogs.include", problem,
                        node.file->positionOf(&(*dialogs)[kInclude]));
        else {
            // As in enter(), a script that cannot be opened gets a second error at the place that
            // names it.
            const std::size_t before = errors_.size();
            script = files_.loadScript(path, errors_);
            if (errors_.cannotOpen(before, files_.nameOf(path)))
                errors_.add(node.file->name, where + ".Dialogs.include",
                            fmt::format("includes \"{}\", which cannot be opened",
                                        (*dialogs)[kInclude].get<std::string>()),
                            node.file->positionOf(&(*dialogs)[kInclude]));
        }
        if (script) (*expanded)[kDialogs] = script->dialogs;
    }
    // The model owns the copy, so the returned pointer lives as long as the model and is not
    // affected by later additions to the list.
    model_->expanded.push_back(std::move(expanded));
    return model_->expanded.back().get();
}

// Names each node by its ancestors and numbers repeated names among siblings from the second one
// on. Three roots called Coin become "Coin", "Coin[1]" and "Coin[2]", and a child Light of the
// second is "Coin[1]/Light". Counting starts afresh under each parent, and templates are counted
// apart from the scene's objects.
void SceneComposer::assignPaths(const std::vector<ObjectNode*>& siblings, const std::string& prefix) {
    std::map<std::string, int> seen;
    for (ObjectNode* node : siblings) {
        const int k = seen[node->name]++;
        node->path = prefix + (k ? fmt::format("{}[{}]", node->name, k) : node->name);
        assignPaths(node->children, node->path + "/");
    }
}

// Scene objects and templates share one set of ids. The first object in the model's list keeps a
// repeated id, and each later one is reported at its own "id" value with the path and file of the
// first.
void SceneComposer::registerIds() {
    for (const auto& node : model_->objects) {
        if (node->id.empty()) continue;
        auto [it, inserted] = model_->ids.emplace(node->id, node.get());
        if (inserted) continue;
        const ObjectNode& first = *it->second;
        errors_.add(node->file->name, node->path + ".id",
                    fmt::format("duplicate id \"{}\": also the id of {} in {}", node->id, first.path,
                                first.file->name),
                    node->file->positionOf(&(*node->json)[kId]));
    }
}

} // namespace casework

/*
 * Reads the values of a composed SceneModel into the objects, components and assets of a world;
 * without a world it reads them into throwaway instances, so the same code serves as a check. A
 * first pass creates the instances, so that in the second a field can refer to something declared
 * later. During the second pass this class is also the context handed to the codecs: they resolve
 * references through it and report errors to it. The current file, script, owner, JSON root and
 * field path say where a value stands, so they must be set before its fields are read.
 */
#include "casework/loader/SceneReader.h"

#include "casework/engine/core/Component.h"
#include "casework/engine/core/FieldCodec.h"
#include "casework/engine/core/NearMatch.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/World.h"
#include "casework/loader/SceneKeys.h"

#include <fmt/format.h>

namespace casework {
namespace {

// How many candidates (ids, asset names, components) a message lists before "and N more".
constexpr std::size_t kListedCandidates = 10;
// How many unresolved references of one scene get a "did you mean" (each compares the name with every
// candidate): the rest still list the candidates, so that many dangling ids cost linear time.
constexpr std::size_t kSuggestedReferences = 20;

// "1234567" -> "1,234,567".
std::string grouped(std::size_t n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes where the digits still to come are a multiple of three: for "1234567" at i
        // = 1 (six left) and i = 4 (three left). The test i > 0 keeps "123456" from starting with
        // one.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// The first kListedCandidates names, then "and 4,990 more"; "none" without any.
template <class Range, class NameOf>
std::string listSome(const Range& range, std::size_t size, NameOf nameOf) {
    std::string out;
    std::size_t n = 0;
    for (const auto& item : range) {
        // The count is compared before it is raised, so the eleventh item ends the list: 10 items
        // are listed in full, 12 give ten names and " and 2 more". This needs `size` to be the
        // true length of `range`.
        if (n++ == kListedCandidates)
            return out + fmt::format(" and {} more", grouped(size - kListedCandidates));
        out += (out.empty() ? "" : ", ") + nameOf(item);
    }
    return out.empty() ? "none" : out;
}

// The model's maps are sorted, so the names listed are the first by key, not the nearest to a
// wrong one; suggest() covers those.
template <class Map>
std::string listKeys(const Map& map) {
    return listSome(map, map.size(), [](const auto& entry) { return entry.first; });
}

template <class Map>
std::vector<std::string> keysOf(const Map& map) {
    std::vector<std::string> out;
    for (const auto& [key, value] : map)
        out.push_back(key);
    return out;
}

// An empty hint, as suggest() returns once its limit is used up, leaves the message without a
// dangling "; ".
std::string withHint(std::string message, const std::string& hint) {
    return hint.empty() ? message : message + "; " + hint;
}

// Goes by a leading capital vowel, by letter and not by sound; an empty word gives just "a ".
std::string article(const std::string& word) {
    return (!word.empty() && std::string_view("AEIOU").find(word[0]) != std::string_view::npos ? "an "
                                                                                               : "a ") +
           word;
}

} // namespace

// A null world selects the check: nothing is created in pass 1, and the second pass reads into
// scratch instances.
SceneReader::SceneReader(const SceneModel& model, World* world, LoadErrors& errors)
    : model_(model), world_(world), errors_(errors), errorsBefore_(errors.size()) {}

// Returns false if anything was reported through this reader. Reading does not stop at the first
// error, so one run reports as many as it can. On false the new assets stay in staged_ and out of
// the world, but the objects of pass 1 have already been created there.
bool SceneReader::run() {
    createObjects();
    createAssets();
    // Assets first: a field naming a curve or gradient asset copies its value when it is read.
    for (const auto& asset : model_.assets)
        readAsset(*asset);
    for (const auto& node : model_.objects)
        readObject(*node);
    if (failed_) return false;
    // Fields may already hold pointers from resolveAsset() to these assets. Moving the owning
    // pointer does not move the asset itself.
    if (world_)
        for (auto& asset : staged_)
            world_->assets().add(std::move(asset));
    staged_.clear();
    scratchComponents_.clear();
    return true;
}

// Pass 1 ----------------------------------------------------------------------------------------------------

void SceneReader::createObjects() {
    if (!world_) return;
    objects_.assign(model_.objects.size(), nullptr);
    firstComponent_.assign(model_.objects.size(), 0);
    // The components of all objects share one flat array, and firstComponent_ holds where each
    // object's run starts. Objects with 2, 0 and 3 components start at 0, 2 and 2, and the array
    // gets 5 slots.
    std::size_t count = 0;
    for (const auto& node : model_.objects) {
        firstComponent_[node->index] = count;
        count += node->components.size();
    }
    components_.assign(count, nullptr);
    for (const auto& node : model_.objects) { // parents come before their children
        SceneObject* parent = node->parent ? objects_[node->parent->index] : nullptr;
        // Only the top of a template is created as a template; objects below it are ordinary
        // children of their parent, which objects_ already holds because of the order.
        SceneObject& o = node->isTemplate && !parent ? world_->createTemplate(node->name)
                                                     : world_->createObject(node->name, parent);
        objects_[node->index] = &o;
        // data() + offset, not &v[offset]: an object without components may start one past the end.
        Component** slot = components_.data() + firstComponent_[node->index];
        // Slots are filled in the order of node->components, so component i of an object lies i
        // places after its first; lookups by index depend on it.
        for (const ComponentNode& c : node->components)
            *slot++ = o.add(*c.type);
    }
}

void SceneReader::createAssets() {
    // A slot that stays null means that there is no world or that the name was refused below;
    // readAsset() tells the two apart.
    assets_.assign(model_.assets.size(), nullptr);
    readAsset_.assign(model_.assets.size(), true);
    if (!world_) return;
    for (const auto& node : model_.assets) {
        if (Asset* existing = world_->assets().find(node->name)) {
            // The types must be identical, a derived one is not enough: readAsset() would read the
            // fields of node->type straight into the existing instance.
            if (existing->assetType != node->type) {
                // Added to errors_ directly, because error() builds its place from the owner and
                // path that only pass 2 sets. That is why failed_ has to be set by hand here.
                errors_.add(
                    node->file->name, "assets/" + node->name,
                    fmt::format("another scene already loaded an asset \"{}\" of another type", node->name),
                    node->file->positionOf(node->json));
                failed_ = true;
                continue;
            }
            // A shared file's assets are read once per run; a scene's own assets are read again at every
            // load, so that their references point into the scene just built.
            assets_[node->index] = existing;
            readAsset_[node->index] = !node->shared;
            continue;
        }
        // The world does not know the new asset until run() succeeds; until then fields reach it
        // through assets_.
        staged_.push_back(node->type->createAsset());
        staged_.back()->name = node->name;
        assets_[node->index] = staged_.back().get();
    }
}

// Pass 2 ----------------------------------------------------------------------------------------------------

void SceneReader::readObject(const ObjectNode& node) {
    file_ = node.file;
    script_ = nullptr;
    owner_ = node.path;
    root_ = node.json;
    // The assets were read before and may have left this true, which would make findObject()
    // refuse every reference. readComponent() relies on this reset.
    inSharedAsset_ = false;
    const Json& j = *node.json;
    SceneObject* o = world_ ? objects_[node.index] : nullptr;
    // These are the values for absent keys: field() leaves its variable alone when the key is
    // missing, and the setters below run either way.
    bool active = true;
    std::string tag = "Untagged";
    int layer = 0;
    glm::vec3 position{0.0f}, scale{1.0f};
    // The constructor of glm::quat takes w first, so this is the identity rotation.
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    clearPath();
    // Object keys are shown as "Path.key".
    auto field = [&](std::string_view key, auto& value) {
        const auto it = j.find(key);
        if (it == j.end()) return;
        PathScope scope(*this, key);
        Codec<std::decay_t<decltype(value)>>::read(*it, value, *this);
    };
    field(scenekeys::kActive, active);
    field(scenekeys::kTag, tag);
    field(scenekeys::kLayer, layer);
    field(scenekeys::kPosition, position);
    field(scenekeys::kRotation, rotation);
    field(scenekeys::kScale, scale);
    if (layer < 0 || layer > kMaxLayer) {
        // The scope that field() opened has closed, so the key is put on the path again for the
        // error to point at the layer's value.
        PathScope scope(*this, scenekeys::kLayer);
        error(fmt::format("a layer is 0 to {}, not {}", kMaxLayer, layer));
    }
    if (o) {
        o->setTag(tag);
        o->setLayer(layer);
        o->setLocalPosition(position);
        o->setLocalRotation(rotation);
        o->setLocalScale(scale);
        o->setActive(active);
    }
    for (std::size_t i = 0; i < node.components.size(); ++i)
        readComponent(node, i);
}

void SceneReader::readComponent(const ObjectNode& node, std::size_t index) {
    const ComponentNode& c = node.components[index];
    file_ = node.file;
    script_ = c.script;
    owner_.assign(node.path).append("/").append(c.label); // in the buffer of the last owner
    // With an included script, c.json is the expanded copy and not a value of the file. Positions
    // are therefore looked up in the component as written, while the fields below are read from
    // the copy.
    root_ = c.authored ? c.authored : c.json;
    clearPath();
    void* target = nullptr;
    if (world_) {
        target = built(node, index);
    } else {
        // The codecs need a real instance to write to even when only checking. It is dropped right
        // after the read, so scratch components do not pile up over a large scene.
        scratchComponents_.push_back(c.type->createComponent());
        target = scratchComponents_.back().get();
    }
    readFields(*c.type, target, *c.json);
    if (!world_) scratchComponents_.clear();
}

void SceneReader::readAsset(const AssetNode& node) {
    if (!readAsset_[node.index]) return;
    file_ = node.file;
    script_ = nullptr;
    owner_ = "assets/" + node.name;
    root_ = node.json;
    inSharedAsset_ = node.shared;
    clearPath();
    std::unique_ptr<Asset> scratch;
    Asset* target = assets_[node.index];
    // Null either because there is no world, which calls for a scratch asset, or because
    // createAssets() refused the name, which was reported there.
    if (!target) {
        if (world_) return; // refused in pass 1
        scratch = node.type->createAsset();
        target = scratch.get();
    }
    readFields(*node.type, target, *node.json);
}

// `owner` must be an instance of `type`, since the void pointer hides any mismatch. The JSON keys
// drive the loop, so a field that is left out keeps the value the instance already has. A bad key
// is reported and skipped, and the next one is still read.
void SceneReader::readFields(const TypeInfo& type, void* owner, const Json& j) {
    for (const auto& [key, value] : j.items()) {
        if (std::string_view(key) == "type") continue;
        PathScope scope(*this, key);
        const FieldInfo* f = type.findField(key);
        if (!f) {
            // Only authored fields are collected, so neither the list nor the hint offers runtime
            // state, which the check further down would reject.
            std::vector<std::string> names;
            type.forEachField([&](const FieldInfo& fi) {
                if (fi.authored) names.push_back(fi.name);
            });
            std::string known;
            for (const std::string& n : names)
                known += (known.empty() ? "" : ", ") + n;
            error(withHint(fmt::format("{} has no field \"{}\" (its fields: {})", type.name,
                                       NearMatch::shortened(key), known.empty() ? "none" : known),
                           NearMatch::suggest(key, names)));
            continue;
        }
        if (!f->authored) {
            error(fmt::format("\"{}\" is runtime state of {} and cannot be authored", key, type.name));
            continue;
        }
        f->read(owner, value, *this);
    }
}

// ReadContext
// -------------------------------------------------------------------------------------------------

std::vector<std::string> SceneReader::segments() const {
    // Cuts the path back into its steps by their recorded starts. "Scenarios[0].Name" has starts
    // 0, 9 and 12; the last is dotted, so its text begins at 13, giving "Scenarios", "[0]" and
    // "Name".
    std::vector<std::string> out;
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        const std::size_t start = segments_[i].start + (segments_[i].dotted ? 1 : 0);
        const std::size_t end = i + 1 < segments_.size() ? segments_[i + 1].start : fieldPath_.size();
        out.push_back(fieldPath_.substr(start, end - start));
    }
    return out;
}

// Records the problem and returns, without throwing: callers must go on with a usable value or
// return null themselves.
void SceneReader::error(std::string_view message) {
    failed_ = true;
    std::string where = owner_;
    if (!fieldPath_.empty()) where += (fieldPath_.starts_with('[') ? "" : ".") + fieldPath_;
    SourcePosition at;
    // A statement of its own because it fills `at`: as arguments of a single call, the two would
    // be evaluated in no fixed order.
    const std::string file = placeOfValue(fieldPath_, at);
    errors_.add(file, where, std::string(message), at);
}

// The position in the file follows the current segments; only the script is asked about `fields`.
// If the script holds that path, its name and position replace those of the file.
std::string SceneReader::placeOfValue(const std::string& fields, SourcePosition& at) const {
    at = file_ && root_ ? file_->positionOf(SourcePositions::descend(*root_, segments())) : SourcePosition{};
    // Values of an included dialogue script are reported at the script's line and column.
    if (script_ && script_->holds(fields, at)) return script_->name;
    return file_ ? file_->name : model_.name;
}

// The start is recorded before the dot is added, so pop() removes the dot with its segment.
// Neither an index such as "[0]" nor the first segment gets a dot.
void SceneReader::push(std::string_view segment) {
    const bool dotted = !segment.starts_with('[') && !fieldPath_.empty();
    segments_.push_back({fieldPath_.size(), dotted});
    if (dotted) fieldPath_ += '.';
    fieldPath_.append(segment);
}
// Both are cleared together, since segments_ holds offsets into fieldPath_.
void SceneReader::clearPath() {
    fieldPath_.clear();
    segments_.clear();
}
void SceneReader::pop() {
    if (segments_.empty()) return;
    fieldPath_.resize(segments_.back().start);
    segments_.pop_back();
}

std::string SceneReader::location() const {
    // "Level1/Runner EventsSystem.Scenarios[0].EventsSettings[0].KivoEvents". Every callback list read
    // takes one as its label, so it is built in one string.
    std::string_view objectPart = owner_, typePart;
    // The last slash separates the object's path from the component label that readComponent()
    // appended. An asset's owner also contains a slash but is kept whole.
    if (const auto slash = owner_.rfind('/'); slash != std::string::npos && !owner_.starts_with("assets/")) {
        objectPart = objectPart.substr(0, slash);
        typePart = std::string_view(owner_).substr(slash + 1);
    }
    std::string out;
    // The 3 stands for the separators "/", " " and "."; the size is an upper bound, as the slash
    // between object and label is not copied.
    out.reserve(model_.name.size() + owner_.size() + fieldPath_.size() + 3);
    out.append(model_.name).append("/").append(objectPart);
    if (!typePart.empty()) out.append(" ").append(typePart);
    if (!fieldPath_.empty()) out.append(".").append(fieldPath_);
    return out;
}

// Ids and asset names share one count, and a call uses it up even when no near match is found.
template <class Map>
std::string SceneReader::suggest(std::string_view wrong, const Map& candidates) {
    if (suggested_ == kSuggestedReferences) return {};
    ++suggested_;
    return NearMatch::suggest(wrong, keysOf(candidates));
}

const ObjectNode* SceneReader::findObject(std::string_view id) {
    // Refused before the lookup, even if the id exists: a shared asset already in the world is not
    // read again at the next load, so its reference would stay with the objects of an earlier
    // scene.
    if (inSharedAsset_) {
        error(
            fmt::format("\"{}\": an asset of a shared asset file cannot refer to scene objects; declare the "
                        "asset in the scene (or a part) instead",
                        id));
        return nullptr;
    }
    auto it = model_.ids.find(id);
    if (it != model_.ids.end()) return it->second;
    error(
        withHint(fmt::format("no object with id \"{}\"", NearMatch::shortened(id)), suggest(id, model_.ids)) +
        "; ids in this scene: " + listKeys(model_.ids));
    return nullptr;
}

// The lookup also runs without a world, so that a dangling id is reported by a check; null is then
// the normal result and no sign of an error.
SceneObject* SceneReader::resolveObject(std::string_view reference) {
    const ObjectNode* node = findObject(reference);
    return node && world_ ? objects_[node->index] : nullptr;
}

// Takes "id" or "id#Type". The second form narrows the search to a type that must itself fit the
// field, which helps when an object has several components that would do.
Component* SceneReader::resolveComponent(std::string_view reference, const TypeInfo& wanted) {
    const auto hash = reference.find('#');
    // Without a '#', `hash` is npos and substr() returns the whole reference.
    const std::string_view id = reference.substr(0, hash);
    const TypeInfo* type = &wanted;
    if (hash != std::string_view::npos) {
        const std::string typeName(reference.substr(hash + 1));
        type = TypeRegistry::instance().find(typeName);
        if (!type || type->kind == TypeKind::Asset) {
            error(fmt::format("\"{}\": unknown component type \"{}\"", reference, typeName));
            return nullptr;
        }
        if (!type->isA(wanted)) {
            error(fmt::format("\"{}\": {} is not {}, which this field needs", reference, typeName,
                              article(wanted.name)));
            return nullptr;
        }
    }
    const ObjectNode* node = findObject(id);
    if (!node) return nullptr;
    // The first match in component order wins, and a component of a derived type counts as a
    // match.
    for (std::size_t i = 0; i < node->components.size(); ++i)
        if (node->components[i].type->isA(*type)) return built(*node, i);
    error(fmt::format("object \"{}\" ({}) has no {} component (its components: {})", id, node->path,
                      type->name,
                      listSome(node->components, node->components.size(),
                               [](const ComponentNode& c) { return c.type->name; })));
    return nullptr;
}

const Asset* SceneReader::resolveAsset(std::string_view name, const TypeInfo& wanted) {
    auto it = model_.assetsByName.find(name);
    if (it == model_.assetsByName.end()) {
        error(withHint(fmt::format("no asset named \"{}\"", NearMatch::shortened(name)),
                       suggest(name, model_.assetsByName)) +
              "; assets in this scene: " + listKeys(model_.assetsByName));
        return nullptr;
    }
    const AssetNode& node = *it->second;
    if (!node.type->isA(wanted)) {
        error(
            fmt::format("asset \"{}\" is {}, not {}", name, article(node.type->name), article(wanted.name)));
        return nullptr;
    }
    // May be null with no error reported here: without a world, or when createAssets() has already
    // refused the name.
    return assets_[node.index];
}

} // namespace casework

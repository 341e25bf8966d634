/*
 * Checks one built scene. run() first writes every component out as JSON to collect the callback
 * bindings, then indexes them by target and operation, checks the named arguments, and finally
 * calls the type rules. Rules see the scene through ComponentCheck, which forwards to SceneLint,
 * and their reports come back to SceneLint::report(), where a field path is turned into a file
 * position.
 */
#include "casework/lint/SceneLint.h"

#include "casework/engine/core/Component.h"
#include "casework/engine/core/NearMatch.h"
#include "casework/lint/LintRules.h"
#include "casework/loader/DialogueScript.h"
#include "casework/loader/Game.h"
#include "casework/loader/SceneReader.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>

namespace casework {
namespace {

// Writes references as {"$ref": n} and keeps their targets, so bindings found in the written records can
// be followed to the component they call.
class TargetWriter : public WriteContext {
public:
    std::vector<const Component*> targets;
    Json reference(const RefBase& ref) override {
        targets.push_back(ref.component());
        // The number is the index of the target just added, so it can be resolved only against
        // this writer's own `targets`.
        return {{"$ref", targets.size() - 1}};
    }
};

// "Dialogs[2].Answers[0].IDNextDialog" -> {"Dialogs", "[2]", "Answers", "[0]", "IDNextDialog"}
std::vector<std::string> segmentsOf(std::string_view field) {
    std::vector<std::string> out;
    std::string current;
    for (char c : field) {
        if (c == '.' || c == '[') {
            if (!current.empty()) out.push_back(current);
            // The opening bracket stays in the segment, which keeps the index "[2]" apart from a
            // key "2".
            current = c == '[' ? "[" : "";
        } else if (c == ']') {
            out.push_back(current + "]");
            // After "[2]" nothing is pending, so the '.' that follows adds no empty segment.
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) out.push_back(current);
    return out;
}

} // namespace

// ComponentCheck ------------------------------------------------------------------------------------------

void ComponentCheck::report(const std::string& code, std::string_view field, std::string message,
                            std::string hint) {
    scene_.report(node_, component_, code, field, std::move(message), std::move(hint));
}

std::vector<const Binding*> ComponentCheck::callsTo(const Component& target,
                                                    std::string_view operation) const {
    // The pointers lead into the scene's own list of bindings and must not outlive the SceneLint.
    std::vector<const Binding*> out;
    for (const Binding* b : scene_.bindingsOn(target))
        if (b->operation() == operation) out.push_back(b);
    return out;
}

void ComponentCheck::reportAt(const Binding& b, const std::string& code, std::string_view field,
                              std::string message, std::string hint) {
    scene_.report(*b.node, b.component, code, b.field + std::string(field), std::move(message),
                  std::move(hint));
}

std::vector<const Component*> ComponentCheck::componentsOf(const TypeInfo& type) const {
    return scene_.componentsOf(type);
}

const std::vector<Binding>& ComponentCheck::bindings() const {
    return scene_.bindings();
}

const NameIndex& ComponentCheck::sceneNames() const {
    return scene_.sceneNames();
}

float ComponentCheck::readingSpeed() const {
    return scene_.settings().readingSpeed;
}

const WorldSettings& ComponentCheck::worldSettings() const {
    return scene_.settings().world;
}

float ComponentCheck::frameTime() const {
    return scene_.settings().frameTime;
}

GameFile ComponentCheck::gameFile(const std::string& name) const {
    return findGameFile(scene_.gameFolder(), name);
}

GameFile findGameFile(const std::filesystem::path& root, const std::string& name) {
    std::error_code error;
    // An absolute `name` replaces `root` in the join. The weak form also resolves paths whose last
    // parts do not exist, so a missing file can still be told from one outside.
    const std::filesystem::path file = std::filesystem::weakly_canonical(root / name, error);
    if (error) return GameFile::Missing; // a path the system cannot resolve (a loop of links) holds no file
    // Compares whole path components, not characters: for the root /games/demo, the file
    // /games/demo2/a.png stops at "demo" and is Outside, though the root's text is a prefix of it.
    const auto [end, unused] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    if (end != root.end()) return GameFile::Outside;
    // A directory is no regular file and counts as Missing, as does a file whose status cannot be
    // read.
    return std::filesystem::is_regular_file(file, error) ? GameFile::Present : GameFile::Missing;
}

std::filesystem::path gameFolderOf(const SourceFile& file) {
    std::filesystem::path root = file.path;
    const std::filesystem::path name(file.name);
    // Goes up one folder per component of the name: /games/demo/scenes/a.json, named
    // "scenes/a.json", goes up twice to /games/demo.
    for (auto it = name.begin(); it != name.end(); ++it)
        root = root.parent_path();
    return root;
}

bool ComponentCheck::anyCall(std::initializer_list<std::string_view> operations) const {
    for (std::string_view op : operations)
        if (scene_.calls(op)) return true;
    return false;
}

Json ComponentCheck::written(const Component& c, std::string_view field) {
    struct NoReferences : WriteContext {
        Json reference(const RefBase&) override { return nullptr; }
    } writer;
    const FieldInfo* f = c.type().findField(field);
    // An unknown field name gives a null Json, the same as a reference does here.
    return f ? f->write(&c, writer) : Json();
}

// SceneLint -----------------------------------------------------------------------------------------------

std::filesystem::path SceneLint::gameFolder() const {
    return model_.file ? gameFolderOf(*model_.file) : std::filesystem::path();
}

SceneLint::SceneLint(const SceneModel& model, const SceneReader& built, const NameIndex& sceneNames,
                     const GameSettings& settings, std::vector<Finding>& out)
    : model_(model), built_(built), sceneNames_(sceneNames), settings_(settings), out_(out) {}

void SceneLint::run() {
    // The list must be complete before the loop below stores pointers into it, since a growing
    // vector would move its elements. Nothing may add a binding after that.
    collectBindings();
    for (const Binding& b : bindings_) {
        if (b.target) byTarget_[b.target].push_back(&b);
        operations_.insert(b.operation());
    }
    checkNamedArguments();
    for (const auto& node : model_.objects)
        for (std::size_t i = 0; i < node->components.size(); ++i) {
            const Component* c = built_.built(*node, i);
            // A component that was not built has no object to hand to a rule, so it is skipped.
            if (!c) continue;
            for (const LintRules::TypeRule& r : LintRules::typeRules()) {
                if (!node->components[i].type->isA(*r.type)) continue;
                ComponentCheck check(*this, *node, i);
                r.rule(*c, check);
            }
        }
}

std::vector<const Component*> SceneLint::componentsOf(const TypeInfo& type) const {
    std::vector<const Component*> out;
    for (const auto& node : model_.objects)
        for (std::size_t i = 0; i < node->components.size(); ++i)
            if (const Component* c = built_.built(*node, i); c && c->type().isA(type)) out.push_back(c);
    return out;
}

const std::vector<const Binding*>& SceneLint::bindingsOn(const Component& target) const {
    // Gives a target that no binding calls an empty list with static lifetime, so a reference can
    // be returned.
    static const std::vector<const Binding*> kNone;
    auto it = byTarget_.find(&target);
    return it == byTarget_.end() ? kNone : it->second;
}

void SceneLint::report(const ObjectNode& node, std::size_t component, const std::string& code,
                       std::string_view field, std::string message, std::string hint) {
    const ComponentNode& c = node.components[component];
    Finding f;
    f.code = code;
    // A DialogManager's records may come from a dialogue script: its findings point into the script.
    if (c.script && c.script->holds(field, f.at)) {
        // On this branch the position was filled in by holds(), so only the file name is left to
        // set.
        f.file = c.script->name;
    } else {
        f.file = node.file->name;
        // Follows the path through the authored JSON when the component has one, otherwise through
        // its own. An empty field has no segments, so the descent starts and ends at the
        // component.
        f.at = node.file->positionOf(
            SourcePositions::descend(c.authored ? *c.authored : *c.json, segmentsOf(field)));
    }
    // Gives "Runner/EventsSystem.Scenarios[0].id", or "Runner/EventsSystem" when the field is
    // empty.
    f.path = node.path + "/" + c.label + (field.empty() ? "" : "." + std::string(field));
    f.message = std::move(message);
    f.hint = std::move(hint);
    out_.push_back(std::move(f));
}

void SceneLint::collectBindings() {
    // One writer serves all components, so its targets pile up and each "$ref" number stays unique
    // within the scene.
    TargetWriter writer;
    // Only the callback lists are looked for: a 200,000-dialogue script written whole took 1.4 GB.
    writer.structureOnly = true;
    for (const auto& node : model_.objects) {
        for (std::size_t i = 0; i < node->components.size(); ++i) {
            const Component* c = built_.built(*node, i);
            if (!c) continue;
            // Depth-first over the written records; a binding is an object with "target" and "call".
            std::function<void(const Json&, const std::string&)> walk = [&](const Json& j,
                                                                            const std::string& path) {
                if (j.is_object()) {
                    if (j.contains("call") && j.contains("target") && j["call"].is_string()) {
                        Binding b;
                        b.node = node.get();
                        b.component = i;
                        b.field = path;
                        const Json& t = j["target"];
                        if (t.is_object() && t.contains("$ref"))
                            b.target = writer.targets[t["$ref"].get<std::size_t>()];
                        b.call = j["call"].get<std::string>();
                        if (j.contains("arg")) b.argument = j["arg"];
                        bindings_.push_back(std::move(b));
                        // The walk does not enter a binding, so nothing nested in its argument is
                        // collected as a binding of its own.
                        return;
                    }
                    for (const auto& [key, value] : j.items())
                        walk(value, path + "." + key);
                } else if (j.is_array()) {
                    for (std::size_t k = 0; k < j.size(); ++k)
                        walk(j[k], fmt::format("{}[{}]", path, k));
                }
            };
            c->type().forEachField([&](const FieldInfo& f) {
                // The field is written before the walk starts, so the writer already holds every
                // target the walk looks up. The path begins with the field's name, without a
                // leading dot.
                if (f.authored) walk(f.write(c, writer), f.name);
            });
        }
    }
}

void SceneLint::checkNamedArguments() {
    // The names are gathered once per target and rule, however many bindings call it. Keying by
    // the rule's address works because namedArguments() returns the registry's own list, which
    // must not grow during this loop.
    std::map<std::pair<const Component*, const LintRules::NamedArgument*>, NameIndex> cache;
    for (const Binding& b : bindings_) {
        // Only a string can name something, and the names come from the target, so a binding
        // lacking either is passed over.
        if (!b.target || !b.argument.is_string()) continue;
        for (const LintRules::NamedArgument& na : LintRules::namedArguments()) {
            // operation() drops what precedes the first dot: "DialogManager.StartDialog" gives
            // "StartDialog". Without a dot, npos + 1 wraps to 0 and the whole call is compared.
            if (!b.target->type().isA(*na.type) || b.operation() != na.operation) continue;
            auto [it, fresh] = cache.try_emplace({b.target, &na});
            if (fresh) na.names(*b.target, it->second);
            const std::string name = b.argument.get<std::string>();
            if (it->second.contains(name)) continue;
            // The ".arg" suffix puts the finding on the argument rather than on the binding as a
            // whole.
            report(*b.node, b.component, na.code, b.field + ".arg",
                   fmt::format("{}(\"{}\") names no {} of its {}", b.operation(), NearMatch::shortened(name),
                               na.what, b.target->type().name),
                   it->second.hint(name));
        }
    }
}

} // namespace casework

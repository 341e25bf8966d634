#pragma once
// SceneLint: runs every registered lint rule over one built scene. The scene is built into a world that
// never starts it (see Linter), so the rules read the records exactly as the game would play them, with
// references resolved, and no script has run.

#include "casework/lint/ComponentCheck.h"
#include "casework/lint/Finding.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace casework {

class SceneReader;
struct GameSettings;
struct SceneModel;

class SceneLint {
public:
    SceneLint(const SceneModel& model, const SceneReader& built, const NameIndex& sceneNames,
              const GameSettings& settings, std::vector<Finding>& out);
    void run();

    // For ComponentCheck.
    void report(const ObjectNode& node, std::size_t component, const std::string& code,
                std::string_view field, std::string message, std::string hint);
    const std::vector<Binding>& bindings() const { return bindings_; }
    const std::vector<const Binding*>& bindingsOn(const Component& target) const;
    bool calls(std::string_view operation) const { return operations_.contains(std::string(operation)); }
    const NameIndex& sceneNames() const { return sceneNames_; }
    const GameSettings& settings() const { return settings_; }
    /// The folder of the game's manifest, which the names of files in records are relative to.
    std::filesystem::path gameFolder() const;
    std::vector<const Component*> componentsOf(const TypeInfo& type) const;

private:
    void collectBindings();
    void checkNamedArguments();

    const SceneModel& model_;
    const SceneReader& built_;
    const NameIndex& sceneNames_;
    const GameSettings& settings_;
    std::vector<Finding>& out_;
    std::vector<Binding> bindings_;
    std::unordered_map<const Component*, std::vector<const Binding*>> byTarget_;
    std::unordered_set<std::string> operations_;
};

} // namespace casework

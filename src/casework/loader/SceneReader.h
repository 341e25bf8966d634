#pragma once
// SceneReader: reads every value of a composed scene through the type registry, in two passes (create
// every object, component and asset; then read fields), so that references may point forwards. Without a
// world it only checks (references are resolved to null and nothing is kept); with one it builds the scene
// into it. It is the ReadContext that the registry's codecs report to and resolve references through.

#include "casework/engine/core/Asset.h"
#include "casework/engine/core/Component.h"
#include "casework/engine/core/Reflection.h"
#include "casework/loader/SceneModel.h"

#include <memory>
#include <string>
#include <vector>

namespace casework {

class World;

class SceneReader : public ReadContext {
public:
    /// `world` null: check only. Errors go to `errors`.
    SceneReader(const SceneModel& model, World* world, LoadErrors& errors);

    /// Checks (or builds) the whole scene; false when any error was found. A build that fails leaves new
    /// assets out of the world's library; the objects it created are unloaded by the world (a scene is
    /// built only inside World's scene load, which discards a failed build).
    bool run();

    /// After a successful build: the component built for `node`'s `index`-th component entry (null in check
    /// mode), so that tools can look at the records a scene holds before any of its scripts runs.
    Component* built(const ObjectNode& node, std::size_t index) const {
        return world_ ? components_[firstComponent_[node.index] + index] : nullptr;
    }

    void error(std::string_view message) override;
    void push(std::string_view segment) override;
    void pop() override;
    SceneObject* resolveObject(std::string_view reference) override;
    Component* resolveComponent(std::string_view reference, const TypeInfo& wanted) override;
    const Asset* resolveAsset(std::string_view name, const TypeInfo& wanted) override;
    std::string location() const override;

private:
    void createObjects();
    void createAssets();
    void readObject(const ObjectNode& node);
    void readComponent(const ObjectNode& node, std::size_t index);
    void readAsset(const AssetNode& node);
    void readFields(const TypeInfo& type, void* owner, const Json& j);
    const ObjectNode* findObject(std::string_view id);
    /// Starts the field path anew, for the next object, component or asset.
    void clearPath();
    /// The field path as its segments, for finding the value's position in the source.
    std::vector<std::string> segments() const;
    /// The file (and position in it) of the value being read at `fields`.
    std::string placeOfValue(const std::string& fields, SourcePosition& at) const;
    /// "did you mean ..." for the first few unresolved references only (see SceneReader.cpp).
    template <class Map>
    std::string suggest(std::string_view wrong, const Map& candidates);

    const SceneModel& model_;
    World* world_;
    LoadErrors& errors_;
    std::size_t errorsBefore_;
    bool failed_ = false;
    std::size_t suggested_ = 0; // unresolved references given a suggestion so far

    // What is being read: for messages and labels.
    const SourceFile* file_ = nullptr;
    std::string owner_;                      // "Runner/EventsSystem" or "assets/kit"
    const Json* root_ = nullptr;             // the JSON of the object, component or asset being read
    const DialogueScript* script_ = nullptr; // the component's "Dialogs" came from this script
    bool inSharedAsset_ = false;
    // The field path being read, written out ("Scenarios[0].EventsSettings[0].KivoEvents"), and where each
    // of its segments starts (with whether a '.' was written before it). Kept as one string that push and
    // pop only grow and cut, since a build enters and leaves a segment for every value it reads.
    struct Segment {
        std::size_t start;
        bool dotted;
    };
    std::string fieldPath_;
    std::vector<Segment> segments_;

    // Built things, by node index (build mode only).
    std::vector<SceneObject*> objects_;
    std::vector<Component*> components_;      // every object's components, in node order
    std::vector<std::size_t> firstComponent_; // where each object's are in components_
    std::vector<Asset*> assets_;
    std::vector<bool> readAsset_;
    std::vector<std::unique_ptr<Asset>> staged_;
    // Check mode: components and assets made only to be read into, then dropped.
    std::vector<std::unique_ptr<Component>> scratchComponents_;
};

} // namespace casework

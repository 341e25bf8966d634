#pragma once
// The type registry: every component, script and data-asset class declares, next to its code, its fields
// (name, type, whether authored or runtime; the initial value is the C++ member initializer) and its
// operations callable by name (zero or one argument). Scene files, callback lists, delayed calls, copies,
// the state inspector and the schema all go through this one description, so a new script needs no edit
// anywhere else. See TypeBuilder.h for how a class declares itself.

#include "casework/engine/core/Ref.h"
#include "casework/engine/core/StoryTraits.h"
#include "casework/engine/core/TypeDecl.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace casework {

using Json = nlohmann::ordered_json;

class Asset;
class Component;
class SceneObject;
class SceneScript;
class TypeInfo;

/// Where a field reader reports problems and resolves references while a scene file is read.
class ReadContext {
public:
    virtual ~ReadContext() = default;
    /// Reports an error at the current path (the loader adds file and object path).
    virtual void error(std::string_view message) = 0;
    /// Enters / leaves a path segment (a field name, or "[3]" for a list item).
    virtual void push(std::string_view segment) = 0;
    virtual void pop() = 0;
    /// Resolves an object reference; reports the error and returns null when it dangles.
    virtual SceneObject* resolveObject(std::string_view reference) = 0;
    /// Resolves a component reference ("id" or "id#Type") to a component that is a `wanted`.
    virtual Component* resolveComponent(std::string_view reference, const TypeInfo& wanted) = 0;
    /// Resolves an asset by name to one that is a `wanted`.
    virtual const Asset* resolveAsset(std::string_view name, const TypeInfo& wanted) = 0;
    /// Where the value being read was authored, as traces show it (see CallbackList::label); may be empty.
    virtual std::string location() const { return {}; }
};

/// Enters a path segment for the lifetime of the scope.
class PathScope {
public:
    PathScope(ReadContext& cx, std::string_view segment) : cx_(cx) { cx_.push(segment); }
    /// Enters a list item's segment, "[index]".
    PathScope(ReadContext& cx, std::size_t index);
    ~PathScope() { cx_.pop(); }
    PathScope(const PathScope&) = delete;
    PathScope& operator=(const PathScope&) = delete;

private:
    ReadContext& cx_;
};

/// How field values are written for the inspector and for generated files.
class WriteContext {
public:
    virtual ~WriteContext() = default;
    /// True: records leave out the fields written as a plain value or an empty list or record, so that a
    /// reader after the structure only (the callback lists, as the linter's) holds no copy of every text
    /// and number of a big game.
    bool structureOnly = false;
    /// Text of a reference: the target's path (and component type), marked when it has been destroyed.
    virtual Json reference(const RefBase& ref) = 0;
};

/// Collects the named definitions of a JSON Schema ("$defs").
class SchemaContext {
public:
    virtual ~SchemaContext() = default;
    /// False: fields' schemas leave out their meanings (the reference reads their types without them).
    bool withMeanings = true;
    /// True when `name` has not been defined yet (the caller then defines it).
    virtual bool needs(const std::string& name) = 0;
    virtual void define(const std::string& name, Json schema) = 0;
};

/// Visits every reference held in a value (used to remap copies and to release destroyed scripts).
class RefVisitor {
public:
    virtual ~RefVisitor() = default;
    virtual void visit(RefBase& ref) = 0;
};

/// One field of a class or record.
struct FieldInfo {
    std::string name;
    bool authored = true; ///< filled from scene files; runtime fields are only shown by the inspector
    /// One line saying what an authored field means, with its unit ("seconds", "pixels"); the schema's
    /// "description" and the reference's Meaning column. Every authored field of a registered type has one.
    std::string description;
    std::function<void(void* owner, const Json&, ReadContext&)> read;
    std::function<Json(const void* owner, WriteContext&)> write;
    std::function<Json(SchemaContext&)> schema;
    std::function<void(void* to, const void* from)> copy;
    std::function<void(void* owner, RefVisitor&)> visitRefs; ///< empty when the type holds no reference
    /// The value a field left out of a file keeps (its C++ initial value), written as a file would hold
    /// it; empty when the owner cannot be made on its own. For the schema's defaults and the reference.
    std::function<Json(WriteContext&)> initial;
};

/// A plain authored record (for example a scenario entry): a named list of fields.
struct RecordInfo {
    std::string name;
    std::vector<FieldInfo> fields;
};

/// The kind of an operation's single argument.
enum class ArgKind { None, Bool, Int, Float, String, Object, Component, Asset };

struct ArgType {
    ArgKind kind = ArgKind::None;
    const TypeInfo* type = nullptr; ///< component or asset type for ArgKind::Component / ArgKind::Asset
};

/// Every story item `script` can reach, as its type and bases declare them (the bases' first, each type's
/// outcomes before its other items); an outcome's label is "<Type> <outcome>".
std::vector<ReachableItem> reachableItems(const Component& script);
/// Every route out of `script`'s scene that its type and bases declare (StoryTraits::routes), bases first.
std::vector<RouteOut> routesOut(const Component& script);
/// What the callback list `field` of `script` is behind (StoryTraits::gated, of its type or a base);
/// empty: it runs whenever its script gets there.
std::string gateOf(const Component& script, std::string_view field);

/// Every voiced line of `script`, as its type and bases declare them (the bases' first), played with
/// `world`'s fixed step and a headless run's `frameTime`.
std::vector<VoicedLine> voicedLines(const Component& script, const WorldSettings& world, float frameTime);

/// Text of an argument type as error messages and the schema show it ("string", "Item", ...).
std::string describe(const ArgType& type);

/// An argument bound in a callback list or passed to an operation by name.
using OpArg = std::variant<std::monostate, bool, int, float, std::string, Ref<SceneObject>, Ref<Component>,
                           const Asset*>;

/// An operation callable by name. `call` receives the target (a Component*, or a SceneObject* for the
/// built-in object operations) and the argument, already of the declared kind.
struct OpInfo {
    std::string name;
    ArgType arg;
    std::function<void(void* target, const OpArg& arg)> call;
};

enum class TypeKind { Component, Script, Asset };

class TypeInfo {
public:
    std::string name;
    const TypeInfo* base = nullptr;
    TypeKind kind = TypeKind::Component;
    std::vector<FieldInfo> fields;  ///< this class's own fields; see forEachField for the bases' too
    std::vector<OpInfo> operations; ///< this class's own operations
    std::function<std::unique_ptr<Component>()> createComponent; ///< empty for abstract types
    std::function<std::unique_ptr<Asset>()> createAsset;
    /// A script class's own onFrame / onFixedStep, called without a virtual lookup (a script is always
    /// made as exactly its registered class, see SceneObject::add); null where the class does not override
    /// it, so its scripts cost nothing in that phase.
    void (*frameCall)(SceneScript*) = nullptr;
    void (*fixedStepCall)(SceneScript*) = nullptr;
    /// Index of the world's list of live instances kept for this type and its subclasses (see
    /// TypeBuilder::trackLive and World::liveComponents); -1 (the default) when none is kept.
    int liveList = -1;
    std::string summary; ///< one line for the schema and the docs
    StoryTraits
        story; ///< this class's own story traits; see miniGame, texts and reachableItems for the bases' too

    /// True when this type is `other` or derives from it.
    bool isA(const TypeInfo& other) const { return casework::isA(*this, other); }
    /// The operation named `name` of this type or its nearest base, or null.
    const OpInfo* findOperation(std::string_view name) const;
    /// The field named `name` of this type or a base, or null.
    const FieldInfo* findField(std::string_view name) const;
    /// Calls `f(field)` for every field, the bases' first.
    void forEachField(const std::function<void(const FieldInfo&)>& f) const;
    /// Visits every reference in the registered fields of `object` (an instance of this type).
    void visitRefs(void* object, RefVisitor& visitor) const;
    /// Copies every authored field from `from` to `to` (both instances of this type).
    void copyAuthored(void* to, const void* from) const;
    /// The mini-game traits of this type or its nearest base that has them; null for a script that is no
    /// mini-game.
    const MiniGameTraits* miniGame() const;
    /// The outcomes this type and its bases declare (TypeBuilder::outcomes), the bases' first.
    std::vector<std::string> outcomes() const;
    /// The translatable texts of this type and its bases, the bases' first.
    std::vector<const TextGroups*> texts() const;
};

class TypeRegistry {
public:
    static TypeRegistry& instance();
    /// The type with this name, or null.
    const TypeInfo* find(std::string_view name) const;
    /// Every registered type, in registration order.
    const std::vector<std::unique_ptr<TypeInfo>>& all() const { return types_; }
    /// Built-in operations on scene objects ("SetActive" with a bool).
    const std::vector<OpInfo>& objectOperations() const { return objectOps_; }
    const OpInfo* findObjectOperation(std::string_view name) const;
    /// Adds a type (used by the registration macros). Registering a name twice is a programming error.
    TypeInfo& add(std::string name);
    /// A new index for a list of live instances (TypeBuilder::trackLive); `liveListCount()` are in use.
    int addLiveList() { return liveLists_++; }
    int liveListCount() const { return liveLists_; }

private:
    TypeRegistry();
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::vector<OpInfo> objectOps_;
    int liveLists_ = 0;
};

} // namespace casework

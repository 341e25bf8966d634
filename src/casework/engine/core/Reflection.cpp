/*
 * Looks up and gathers what component, script and asset classes declare about themselves, by
 * walking the base links of their TypeInfo records. Lookups by name go from the concrete type
 * towards the root, so a derived declaration hides a base one of the same name, while the
 * functions that build lists put the root's entries first. The TypeRegistry owns the records and
 * hands out plain pointers to them; types are compared by address. Pending registrations run
 * inside TypeRegistry::instance(), before the registry is returned.
 */
#include "casework/engine/core/Reflection.h"

#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/SceneScript.h"
#include "casework/engine/core/TypeBuilder.h"

#include <charconv>
#include <stdexcept>

namespace casework {

PathScope::PathScope(ReadContext& cx, std::size_t index) : cx_(cx) {
    char segment[24] = "[";
    // The end given to to_chars keeps one byte spare for the closing bracket; the 22 characters
    // left for digits exceed the 20 of the largest 64-bit index. Index 3 becomes "[3]".
    char* end = std::to_chars(segment + 1, segment + sizeof segment - 1, index).ptr;
    *end++ = ']';
    // The view points into a local buffer that ends with this constructor, so a context that keeps
    // the segment must copy it.
    cx_.push(std::string_view(segment, static_cast<std::size_t>(end - segment)));
}

CASEWORK_REGISTER(Component)
CASEWORK_REGISTER(SceneScript)

void Component::describe(TypeBuilder<Component>& t) {
    t.summary("Anything attached to a scene object.");
}
void SceneScript::describe(TypeBuilder<SceneScript>& t) {
    t.summary("Base of every script.");
    t.authored("enabled", &SceneScript::enabled_,
               "false: the script gets no frames or steps (it runs only while also on an active object)");
}

std::string describe(const ArgType& type) {
    switch (type.kind) {
    case ArgKind::None:
        return "nothing";
    case ArgKind::Bool:
        return "bool";
    case ArgKind::Int:
        return "int";
    case ArgKind::Float:
        return "float";
    case ArgKind::String:
        return "string";
    case ArgKind::Object:
        return "object";
    case ArgKind::Component:
    case ArgKind::Asset:
        return type.type ? type.type->name : "?";
    }
    return "?";
}

bool isA(const TypeInfo& type, const TypeInfo& wanted) {
    // A type counts as being itself. Comparing addresses is enough because the registry makes one
    // record per name.
    for (const TypeInfo* t = &type; t; t = t->base)
        if (t == &wanted) return true;
    return false;
}

// The result points into a type's operations vector, so it holds only while no operation is added
// to that type.
const OpInfo* TypeInfo::findOperation(std::string_view opName) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const OpInfo& op : t->operations)
            if (op.name == opName) return &op;
    return nullptr;
}

const FieldInfo* TypeInfo::findField(std::string_view fieldName) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const FieldInfo& f : t->fields)
            if (f.name == fieldName) return &f;
    return nullptr;
}

void TypeInfo::forEachField(const std::function<void(const FieldInfo&)>& f) const {
    // Recursing before the own loop gives root-first order without building a list of types.
    if (base) base->forEachField(f);
    for (const FieldInfo& field : fields)
        f(field);
}

// Reaches registered fields only: a Ref member that describe() does not register is neither
// remapped in a copy nor released on destruction.
void TypeInfo::visitRefs(void* object, RefVisitor& visitor) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const FieldInfo& f : t->fields)
            if (f.visitRefs) f.visitRefs(object, visitor);
}

// Runtime fields are skipped, so `to` keeps its own values there.
void TypeInfo::copyAuthored(void* to, const void* from) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const FieldInfo& f : t->fields)
            if (f.authored) f.copy(to, from);
}

const MiniGameTraits* TypeInfo::miniGame() const {
    // The nearest traits are taken whole; nothing is merged from those of a base further up.
    for (const TypeInfo* t = this; t; t = t->base)
        if (t->story.miniGame) return &*t->story.miniGame;
    return nullptr;
}

std::vector<std::string> TypeInfo::outcomes() const {
    std::vector<std::string> out = base ? base->outcomes() : std::vector<std::string>{};
    // Duplicates are kept: an outcome declared by both a base and a derived type is listed twice.
    out.insert(out.end(), story.outcomes.begin(), story.outcomes.end());
    return out;
}

std::vector<const TextGroups*> TypeInfo::texts() const {
    std::vector<const TextGroups*> out = base ? base->texts() : std::vector<const TextGroups*>{};
    // Iterating by reference matters, since the stored address must be that of the type's own
    // element.
    for (const TextGroups& g : story.texts)
        out.push_back(&g);
    return out;
}

namespace {
void addReachable(const TypeInfo& type, const Component& script, std::vector<ReachableItem>& out) {
    if (type.base) addReachable(*type.base, script, out);
    // The label carries the script's concrete type, not the type that declared the outcome, so an
    // inherited outcome reads as the derived script's.
    for (const std::string& outcome : type.story.outcomes)
        out.push_back({outcome, StoryItemKind::Outcome, script.type().name + " " + outcome});
    if (type.story.items) type.story.items(script, out);
}
} // namespace

std::vector<VoicedLine> voicedLines(const Component& script, const WorldSettings& world, float frameTime) {
    std::vector<const TypeInfo*> types;
    // Inserting at the front turns the derived-to-base walk round: for D deriving from B, the list
    // is D, then B, D.
    for (const TypeInfo* t = &script.type(); t; t = t->base)
        types.insert(types.begin(), t);
    std::vector<VoicedLine> out;
    for (const TypeInfo* t : types)
        if (t->story.voiced) t->story.voiced(script, world, frameTime, out);
    return out;
}

std::vector<ReachableItem> reachableItems(const Component& script) {
    std::vector<ReachableItem> out;
    addReachable(script.type(), script, out);
    return out;
}

std::vector<RouteOut> routesOut(const Component& script) {
    std::vector<const TypeInfo*> types;
    for (const TypeInfo* t = &script.type(); t; t = t->base)
        types.insert(types.begin(), t);
    std::vector<RouteOut> out;
    // Each type's callback appends to the same list, so a derived type adds to its base's routes
    // and cannot replace them.
    for (const TypeInfo* t : types)
        if (t->story.routes) t->story.routes(script, out);
    return out;
}

std::string gateOf(const Component& script, std::string_view field) {
    // The search starts at the concrete type, so its gate for a field wins over one a base gives
    // the same field.
    for (const TypeInfo* t = &script.type(); t; t = t->base)
        for (const GatedList& list : t->story.gated)
            if (list.field == field) return list.gate;
    return {};
}

TypeRegistry& TypeRegistry::instance() {
    // Never destroyed: every static that names a type may still do so while the others are destroyed, and
    // freeing each type one by one was a tenth of what `casework --version` itself did.
    static TypeRegistry& registry = *new TypeRegistry;
    // Kept out of the constructor, so a registration that itself calls instance() finds the static
    // already initialized.
    StaticRegistration::runPending(); // the types are defined at the first look
    return registry;
}

TypeRegistry::TypeRegistry() {
    objectOps_.push_back({"SetActive", {ArgKind::Bool}, [](void* target, const OpArg& arg) {
                              // std::get throws when the argument holds another kind, so callers
                              // must convert it to the declared Bool first.
                              static_cast<SceneObject*>(target)->setActive(std::get<bool>(arg));
                          }});
}

const TypeInfo* TypeRegistry::find(std::string_view typeName) const {
    for (const auto& t : types_)
        if (t->name == typeName) return t.get();
    return nullptr;
}

const OpInfo* TypeRegistry::findObjectOperation(std::string_view opName) const {
    for (const OpInfo& op : objectOps_)
        if (op.name == opName) return &op;
    return nullptr;
}

TypeInfo& TypeRegistry::add(std::string typeName) {
    if (find(typeName)) throw std::logic_error("type registered twice: " + typeName);
    // Each record is allocated separately, so base links and pointers handed out earlier survive
    // the growth of the vector.
    types_.push_back(std::make_unique<TypeInfo>());
    types_.back()->name = std::move(typeName);
    return *types_.back();
}

} // namespace casework

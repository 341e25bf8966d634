#include "casework/loader/SceneSchema.h"

#include "casework/engine/core/FieldCodec.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/loader/SceneKeys.h"

namespace casework {
using namespace scenekeys;
namespace {

class Definitions : public SchemaContext {
public:
    Json defs = Json::object();
    bool needs(const std::string& name) override { return !defs.contains(name); }
    void define(const std::string& name, Json schema) override { defs[name] = std::move(schema); }
};

Json typeSchema(const TypeInfo& type, SchemaContext& cx) {
    Json props = Json::object();
    props[kType] = {{"const", type.name}};
    type.forEachField([&](const FieldInfo& f) {
        if (f.authored) props[f.name] = f.schema(cx);
    });
    Json out = {{"type", "object"},
                {"properties", props},
                {"required", Json::array({kType})},
                {"additionalProperties", false}};
    if (!type.summary.empty()) out["description"] = type.summary;
    return out;
}

Json refTo(const std::string& name) {
    return {{"$ref", "#/$defs/" + name}};
}

} // namespace

Json sceneSchema() {
    Definitions cx;
    Json components = Json::array(), assets = Json::array();
    for (const auto& t : TypeRegistry::instance().all()) {
        if (t->kind == TypeKind::Asset ? !t->createAsset : !t->createComponent) continue;
        const std::string def = (t->kind == TypeKind::Asset ? "asset:" : "component:") + t->name;
        cx.define(def, typeSchema(*t, cx));
        (t->kind == TypeKind::Asset ? assets : components).push_back(refTo(def));
    }
    const Json vec3 = {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 3}, {"maxItems", 3}};
    cx.define("include", {{"type", "object"},
                          {"description", "splices in the objects, templates and assets of a part file"},
                          {"properties", {{kInclude, {{"type", "string"}}}}},
                          {"required", Json::array({kInclude})},
                          {"additionalProperties", false}});
    cx.define("component", {{"oneOf", components}});
    cx.define("asset", {{"oneOf", assets}});
    Json rotation = Codec<glm::quat>::schema(cx);
    cx.define("object", {{"type", "object"},
                         {"properties",
                          {{kName, {{"type", "string"}}},
                           {kId, {{"type", "string"}, {"minLength", 1}}},
                           {kActive, {{"type", "boolean"}}},
                           {kTag, {{"type", "string"}}},
                           {kLayer, {{"type", "integer"}, {"minimum", 0}, {"maximum", kMaxLayer}}},
                           {kPosition, vec3},
                           {kRotation, rotation},
                           {kScale, vec3},
                           {kComponents, {{"type", "array"}, {"items", refTo("component")}}},
                           {kChildren, {{"type", "array"}, {"items", refTo("entry")}}}}},
                         {"required", Json::array({kName})},
                         {"additionalProperties", false}});
    cx.define("entry", {{"oneOf", Json::array({refTo("object"), refTo("include")})}});
    Json schema = {
        {"$schema", "https://json-schema.org/draft/2020-12/schema"},
        {"title", "casework scene or part file"},
        {"type", "object"},
        {"properties",
         {{kName, {{"type", "string"}, {"minLength", 1}, {"description", "scene name (scenes only)"}}},
          {kInclude,
           {{"type", "array"}, {"items", {{"type", "string"}}}, {"description", "shared asset files"}}},
          {kAssets, {{"type", "object"}, {"additionalProperties", refTo("asset")}}},
          {kObjects, {{"type", "array"}, {"items", refTo("entry")}}},
          {kTemplates, {{"type", "array"}, {"items", refTo("entry")}}}}},
        {"additionalProperties", false}};
    schema["$defs"] = std::move(cx.defs);
    return schema;
}

} // namespace casework

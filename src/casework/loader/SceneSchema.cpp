/*
 * Turns the registered types into JSON Schema, and that schema into Markdown. One internal pass
 * collects the definitions and returns the root shape of a scene or part file; the two public
 * schema functions differ only in which root they put over those definitions. The Markdown is
 * rendered from the schema rather than from the registry, using two passes, with and without field
 * meanings, because comparing them separates what a reference points at from what its field means.
 * No state is kept between calls, so a result reflects the types registered when it is asked for.
 */
#include "casework/loader/SceneSchema.h"

#include "casework/engine/core/FieldCodec.h"
#include "casework/engine/core/JsonText.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/loader/ManifestKeys.h"
#include "casework/loader/SceneKeys.h"

#include <fmt/format.h>

#include <cctype>
#include <map>

namespace casework {
using namespace scenekeys;
namespace {

// Collects definitions by name while schemas are built. A codec given this context can ask needs()
// whether a shape is still absent, define it, and point at it with a $ref.
class Definitions : public SchemaContext {
public:
    Json defs = Json::object();
    bool needs(const std::string& name) override { return !defs.contains(name); }
    // Replaces an existing definition without complaint, so a name must stand for one shape only.
    void define(const std::string& name, Json schema) override { defs[name] = std::move(schema); }
};

Json typeSchema(const TypeInfo& type, SchemaContext& cx) {
    Json props = Json::object();
    // The required constant tells the branches of the "component" and "asset" oneOf apart: types
    // with different names cannot both match one entry.
    props[kType] = {{"const", type.name}};
    type.forEachField([&](const FieldInfo& f) {
        // A field that is not authored gets no property, and additionalProperties below then makes
        // a file that writes it invalid.
        if (f.authored) props[f.name] = codec::fieldSchema(f, cx);
    });
    if (const TypeInfo* host = TypeRegistry::instance().find(std::string(kDialogScriptHost));
        host && type.isA(*host) && props.contains(kDialogs)) {
        // The composer also takes a dialogue script in place of the list.
        Json list = props[kDialogs];
        // Copied before the erase below, then put on the oneOf, so that the meaning covers both
        // forms and not just the list. Null when the field has no description.
        const Json meaning = list.value("description", Json());
        list.erase("description");
        const Json script = {{"type", "object"},
                             {"description", "the dialogues written as a dialogue script (.dlg)"},
                             {"properties", {{kInclude, {{"type", "string"}}}}},
                             {"required", Json::array({kInclude})},
                             {"additionalProperties", false}};
        props[kDialogs] = {{"oneOf", Json::array({list, script})}};
        if (!meaning.is_null()) props[kDialogs]["description"] = meaning;
    }
    Json out = {{"type", "object"},
                {"title", type.name},
                {"properties", props},
                {"required", Json::array({kType})},
                {"additionalProperties", false}};
    if (!type.summary.empty()) out["description"] = type.summary;
    return out;
}

// The double braces matter: the inner pair is a key and its value, the outer one the object. A
// single pair would give an array of two strings.
Json refTo(const std::string& name) {
    return {{"$ref", "#/$defs/" + name}};
}

// Every definition, and the scene or part file's own shape.
Json sceneDocument(Json& defs, bool withMeanings = true) {
    Definitions cx;
    // Must be set before the first schema is built, since the codecs receive it through the
    // context.
    cx.withMeanings = withMeanings;
    Json components = Json::array(), assets = Json::array();
    for (const auto& t : TypeRegistry::instance().all()) {
        // A type that cannot be created gets no definition here and is no choice in the oneOf
        // lists: an asset type needs createAsset, any other kind createComponent.
        if (t->kind == TypeKind::Asset ? !t->createAsset : !t->createComponent) continue;
        // The prefix keeps a component and an asset of the same name apart; schemaMarkdown reads
        // it back to choose the section.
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
    // Comes after the loop because the list of choices is copied here and must be complete.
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
    // Exactly one branch can match: an include must have its path key, which an object does not
    // allow. Object and entry refer to each other by name, so children nest to any depth.
    cx.define("entry", {{"oneOf", Json::array({refTo("object"), refTo("include")})}});
    // Nothing is required at the root, because a part file has no name and may hold any subset of
    // these keys.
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
    // Built without the context, so the manifest is identical in both passes, with and without
    // meanings.
    cx.define("manifest", ManifestKeys::schema());
    defs = std::move(cx.defs);
    return schema;
}

} // namespace

Json sceneSchema() {
    Json defs;
    Json schema = sceneDocument(defs);
    schema["$defs"] = std::move(defs);
    return schema;
}

// Uses sceneDocument only for the definitions and drops the root it returns.
Json manifestSchema() {
    Json defs;
    sceneDocument(defs);
    return {{"$schema", "https://json-schema.org/draft/2020-12/schema"},
            {"title", "casework game manifest"},
            {"$ref", "#/$defs/manifest"},
            {"$defs", std::move(defs)}};
}

namespace {

// The Markdown anchor of a heading "### Name.Sub": lower case, letters and digits kept.
std::string anchor(const std::string& heading) {
    std::string out;
    // Dots and other punctuation vanish, so "Name.Sub" becomes "namesub". Bytes of 0x80 and above
    // are kept so that UTF-8 letters survive, and the casts keep negative chars out of the ctype
    // calls.
    for (char c : heading)
        if (std::isalnum(static_cast<unsigned char>(c)) || (c & 0x80) || c == '-' || c == '_')
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// What a reference field names ("id of an object with a Cell"), read from its schema without meanings;
// empty for other fields.
std::string targetOf(const Json& plain) {
    // A reference is recognised by a description together with a list of types. A plain "type":
    // "array" is a string here and does not count.
    if (!plain.contains("description") || !plain.value("type", Json()).is_array()) return {};
    return plain["description"].get<std::string>();
}

// A field's meaning: its description, less the reference's target that leads it.
std::string meaningOf(const Json& field, const Json& plain) {
    const std::string text = field.value("description", std::string());
    const std::string target = targetOf(plain);
    // For a reference the description leads with the target: target, separator, meaning yields the
    // meaning, and a target alone yields an empty text.
    if (target.empty()) return text;
    const std::string prefix = target + std::string(codec::kMeaningSeparator);
    return text.starts_with(prefix) ? text.substr(prefix.size()) : std::string();
}

// A field's type as the reference shows it, read from its schema.
std::string typeText(const Json& schema) {
    if (schema.contains("$ref")) {
        const std::string name = schema["$ref"].get<std::string>().substr(std::string("#/$defs/").size());
        // The link works only if the definition's name and its title, which becomes the heading,
        // reduce to the same anchor.
        return name == "callbacks" ? "callbacks" : "[" + name + "](#" + anchor(name) + ")";
    }
    if (schema.contains("enum")) {
        std::string names;
        for (const Json& e : schema["enum"])
            names += (names.empty() ? "" : " \\| ") + e.get<std::string>();
        return "one of " + names;
    }
    if (schema.contains("oneOf") && schema["oneOf"][0].contains("enum")) return typeText(schema["oneOf"][0]);
    // Tested before the type, since a reference would otherwise be shown as its bare list of
    // types.
    if (std::string target = targetOf(schema); !target.empty()) return target;
    const Json type = schema.value("type", Json());
    if (type == "array" && schema.contains("items")) {
        // Equal bounds mean a fixed size: the position's 3 and 3 give "3 numbers". Without
        // maxItems the comparison is with null and fails, which leaves "list of".
        if (schema.contains("minItems") && schema["minItems"] == schema.value("maxItems", Json()))
            return fmt::format("{} numbers", schema["minItems"].get<int>());
        return "list of " + typeText(schema["items"]);
    }
    if (type.is_string()) return type.get<std::string>();
    std::string alternatives;
    for (const Json& t : type.is_array() ? type : Json::array())
        alternatives += (alternatives.empty() ? "" : " or ") + t.get<std::string>();
    // Joins the choices in order, so a dialogue field that also takes a script ends in "or
    // object".
    for (const Json& option : schema.value("oneOf", Json::array()))
        alternatives += (alternatives.empty() ? "" : " or ") + typeText(option);
    return alternatives.empty() ? "any" : alternatives;
}

std::string cell(std::string text) {
    std::string out;
    for (char c : text)
        out += c == '|' ? std::string("\\|") : c == '\n' ? std::string(" ") : std::string(1, c);
    return out;
}

// `def` as an editor sees it, `plain` the same definition without the fields' meanings.
void fieldRows(const Json& def, const Json& plain, const std::string& prefix, std::string& out) {
    for (const auto& [name, field] : def["properties"].items()) {
        if (name == kType) continue;
        // Both definitions must have the same properties, as a const lookup of a missing key is
        // undefined.
        const Json& plainField = plain["properties"][name];
        // An object written in place is flattened: property b of field a becomes the row "a.b". A
        // shared record has a $ref instead and stays one row with a link.
        if (field.value("type", Json()) == "object" && field.contains("properties")) {
            fieldRows(field, plainField, prefix + name + ".", out);
            continue;
        }
        // Read from the plain schema, or the type of a reference would include its meaning.
        const std::string type = typeText(plainField);
        const std::string initial = field.contains("default") ? "`" + jsonText(field["default"]) + "`" : "";
        out += fmt::format("| `{}{}` | {} | {} | {} |\n", prefix, name, cell(type), cell(initial),
                           cell(meaningOf(field, plainField)));
    }
}

void fieldsTable(const Json& def, const Json& plain, std::string& out) {
    out += "| Field | Type | Default | Meaning |\n|---|---|---|---|\n";
    fieldRows(def, plain, "", out);
}

} // namespace

std::string schemaMarkdown() {
    // Held by value, since the schema it is taken from is a temporary.
    const Json defs = sceneSchema()["$defs"];
    Json plainDefs;
    sceneDocument(plainDefs, false);
    std::string out =
        "# Scripts, assets and records\n\n"
        "Every script (component), asset type and record that scene and part files can hold, "
        "and the manifest, with their authored fields: the type a file writes and the value a "
        "field left out keeps. Generated from the type registry (`casework schema --markdown`; a "
        "test keeps this file current), as the JSON Schema of `casework schema` is. References to "
        "objects are written as the object's id (`\"id\"` or `\"id#Type\"`), to assets by name; "
        "callbacks are lists of `{\"target\": id, \"call\": \"Type.Operation\", \"arg\": value}`.\n";
    enum class Kind { Script, Asset, Record, Manifest };
    auto kindOf = [](const std::string& key) {
        if (key.starts_with("component:")) return Kind::Script;
        if (key.starts_with("asset:")) return Kind::Asset;
        // Helper shapes such as "entry" also land here, but they have no title and are passed over
        // below.
        return key == "manifest" ? Kind::Manifest : Kind::Record;
    };
    const std::pair<Kind, const char*> sections[] = {{Kind::Manifest, "The manifest (game.json)"},
                                                     {Kind::Script, "Scripts and widgets"},
                                                     {Kind::Asset, "Assets"},
                                                     {Kind::Record, "Records"}};
    for (const auto& [kind, title] : sections) {
        out += fmt::format("\n## {}\n", title);
        // One map for each section, so a component and an asset may share a title; within a
        // section the first key with a title wins.
        std::map<std::string, std::string>
            section; // title to key, so that the reference reads alphabetically
        for (const auto& [key, def] : defs.items())
            if (kindOf(key) == kind && def.contains("title"))
                section.emplace(def["title"].get<std::string>(), key);
        for (const auto& [name, key] : section) {
            const Json& def = defs[key];
            out += fmt::format("\n### {}\n\n", name);
            if (def.contains("description")) out += def["description"].get<std::string>() + "\n\n";
            fieldsTable(def, plainDefs[key], out);
        }
    }
    return out;
}

} // namespace casework

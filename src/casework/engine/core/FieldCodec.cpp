/*
 * Converts reflected C++ fields to and from JSON, builds the JSON schema that describes them and
 * walks the object references they hold. The field-list helpers call the functions stored in each
 * FieldInfo; those lead to the Codec specialisations, which come back to the same helpers for
 * nested records. The context passed down is the shared state: reading reports mistakes to it and
 * mostly carries on with the next field or item, so one pass can report several, while schema
 * building keeps shared definitions in it. Callback lists also look up operations in TypeRegistry,
 * so types must be registered before they are read or described.
 */
#include "casework/engine/core/FieldCodec.h"

#include "casework/engine/core/JsonText.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/math/MathUtil.h"
#include "casework/engine/math/Utf.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace casework {
namespace codec {

// Goes through text because widening a float directly exposes its rounding: 0.1f would become
// 0.10000000149011612, while the text "0.1" parses to the double 0.1.
Json number(float value) {
    // fmt prints the shortest text that reads back as the same float; nlohmann then keeps that text.
    const std::string text = fmt::format("{}", value);
    return std::strtod(text.c_str(), nullptr);
}

// Words a JSON value for an error message. Scalars include their value, lists and objects only
// their kind. The integer test must precede is_number, which is also true for integers.
std::string typeName(const Json& j) {
    if (j.is_null()) return "null";
    if (j.is_boolean()) return j.get<bool>() ? "true" : "false";
    if (j.is_number_integer()) return "the integer " + jsonText(j);
    if (j.is_number()) return "the number " + jsonText(j);
    if (j.is_string()) return "the string " + jsonText(j);
    if (j.is_array()) return "a list";
    return "an object";
}

// Returns void so that a void reader can report and leave in one statement, "return
// expected(...)". It only reports; the caller decides whether to stop or go on.
void expected(ReadContext& cx, std::string_view what, const Json& found) {
    cx.error(fmt::format("expected {}, found {}", what, typeName(found)));
}

Json nullable(Json schema) {
    return {{"oneOf", Json::array({std::move(schema), {{"type", "null"}}})}};
}

// Leaves `out` untouched on failure, so callers can pass the live field directly. The caller must
// have checked that `j` is a number.
bool readFloat(const Json& j, float& out, ReadContext& cx) {
    const double wide = j.get<double>();
    const double magnitude = std::fabs(wide);
    // The test runs on the double, since casting a value beyond the float range is undefined. 1e39
    // fails the first half and 1e-46 the second; an exact 0 is let through by the magnitude != 0.0
    // test.
    if (magnitude > std::numeric_limits<float>::max() ||
        (magnitude != 0.0 && magnitude < std::numeric_limits<float>::denorm_min())) {
        cx.error(fmt::format("the number {} is out of the range of a 32-bit float (-3.4028235e38 to "
                             "3.4028235e38, and non-zero values at least 1.4e-45 in magnitude)",
                             jsonText(j)));
        return false;
    }
    out = static_cast<float>(wide);
    return true;
}

// `out` changes only on success, and `j` must already be known to be an integer.
bool readInt(const Json& j, int& out, ReadContext& cx) {
    // Unsigned values are compared as unsigned: read as long long, 18446744073709551615 would turn
    // into -1 and pass the range test. Negative numbers take the signed branch, where both limits
    // apply.
    const bool fits = j.is_number_unsigned()
                          ? j.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<int>::max())
                          : j.get<long long>() >= std::numeric_limits<int>::min() &&
                                j.get<long long>() <= std::numeric_limits<int>::max();
    if (!fits) {
        cx.error(fmt::format("the integer {} is out of the range of a 32-bit integer (-2147483648 to "
                             "2147483647)",
                             jsonText(j)));
        return false;
    }
    out = static_cast<int>(j.get<long long>());
    return true;
}

// Walks the keys of the JSON, not the fields, so a field missing from the file keeps the value the
// owner already has and is not reported. `owner` must point to the type the field list was built
// for, because the stored readers cast it back without a check.
void readFields(const std::vector<FieldInfo>& fields, const std::string& type, void* owner, const Json& j,
                ReadContext& cx) {
    if (!j.is_object()) return expected(cx, "an object (" + type + ")", j);
    for (const auto& [key, value] : j.items()) {
        const FieldInfo* field = nullptr;
        // There is no early exit, so if two fields share a name the later one in the list is used.
        for (const FieldInfo& f : fields)
            if (f.name == key) field = &f;
        // Opened before the key is checked, so that errors about the key itself are also reported
        // at its place in the file.
        PathScope scope(cx, key);
        if (!field) {
            std::string known;
            // Lists only authored fields, because the runtime ones would be refused as well.
            for (const FieldInfo& f : fields)
                if (f.authored) known += (known.empty() ? "" : ", ") + f.name;
            cx.error(fmt::format("{} has no field \"{}\" (its fields: {})", type, key, known));
            continue;
        }
        if (!field->authored) {
            cx.error(fmt::format("\"{}\" is runtime state of {} and cannot be authored", key, type));
            continue;
        }
        field->read(owner, value, cx);
    }
}

// Writes runtime fields as well as authored ones; the authored flag is not consulted here.
Json writeFields(const std::vector<FieldInfo>& fields, const void* owner, WriteContext& cx) {
    Json out = Json::object();
    for (const FieldInfo& f : fields) {
        Json value = f.write(owner, cx);
        // In structureOnly mode scalars, strings, nulls and empty containers are dropped. The same
        // context reaches nested records, so a record {"a": 1, "b": []} first shrinks to {} and is
        // then dropped by its parent, while a list of two such records stays as [{}, {}].
        if (cx.structureOnly && (value.is_primitive() || value.empty())) continue;
        out[f.name] = std::move(value);
    }
    return out;
}

// Starts from the schema of the field's type and adds to it. A description already present is kept
// in front and the field's own meaning is appended after the separator.
Json fieldSchema(const FieldInfo& field, SchemaContext& cx) {
    Json out = field.schema(cx);
    if (cx.withMeanings && !field.description.empty())
        out["description"] =
            out.contains("description")
                ? out["description"].get<std::string>() + std::string(kMeaningSeparator) + field.description
                : field.description;
    // makeField sets `initial` only when the owner can be default-constructed, so fields of other
    // owners get no "default".
    if (!field.initial) return out;
    // Initial values are written without a scene to look ids up in, so every reference becomes
    // null. A lone reference then gets no default, while values such as 0, false and "" are still
    // shown.
    struct NoReferences : WriteContext {
        Json reference(const RefBase&) override { return nullptr; }
    } writer;
    // Empty lists and unset references say nothing a writer needs.
    if (Json initial = field.initial(writer); !initial.is_null() && !(initial.is_array() && initial.empty()))
        out["default"] = std::move(initial);
    return out;
}

// Returns a $ref in every case and builds the definition only when the context still needs it. For
// a record holding a list of itself, the inner call comes back here, gets just the $ref and ends
// the recursion; the second define then replaces the placeholder.
Json recordSchema(const RecordInfo& info, SchemaContext& cx) {
    const std::string ref = "#/$defs/" + info.name;
    if (!cx.needs(info.name)) return {{"$ref", ref}};
    cx.define(info.name, Json::object()); // placeholder first: records may nest themselves
    // Only authored fields become properties. With additionalProperties false this matches
    // readFields, which refuses runtime and unknown names; nothing is listed as required, because
    // a field may be left out.
    Json props = Json::object();
    for (const FieldInfo& f : info.fields)
        if (f.authored) props[f.name] = fieldSchema(f, cx);
    cx.define(
        info.name,
        {{"type", "object"}, {"title", info.name}, {"properties", props}, {"additionalProperties", false}});
    return {{"$ref", ref}};
}

// visitRefs is set only for field types whose codec can visit references, so the others are
// skipped. `owner` must be of the type the list was built for, as in readFields.
void visitFields(const std::vector<FieldInfo>& fields, void* owner, RefVisitor& visitor) {
    for (const FieldInfo& f : fields)
        if (f.visitRefs) f.visitRefs(owner, visitor);
}

} // namespace codec

// A number written with a fraction is refused even if it is whole: 3 is accepted, 3.0 is not.
void Codec<int>::read(const Json& j, int& v, ReadContext& cx) {
    if (!j.is_number_integer()) return codec::expected(cx, "an integer", j);
    codec::readInt(j, v, cx);
}

void Codec<std::u16string>::read(const Json& j, std::u16string& v, ReadContext& cx) {
    if (!j.is_string()) return codec::expected(cx, "a string", j);
    v = utf8ToUtf16(j.get<std::string>());
}

Json Codec<std::u16string>::write(const std::u16string& v, WriteContext&) {
    return utf16ToUtf8(v);
}

// Accepts either four numbers or an object whose single key is "euler". The numbers go into a
// local first; if one is out of range the error is reported and `v` is set from the start values
// plus the components read before it.
void Codec<glm::quat>::read(const Json& j, glm::quat& v, ReadContext& cx) {
    if (j.is_object() && j.size() == 1 && j.contains("euler")) {
        glm::vec3 angles{0.0f};
        PathScope scope(cx, "euler");
        VectorCodec<3>::read(j["euler"], angles, cx);
        v = math::euler(angles);
        return;
    }
    // The start value is the identity rotation, w = 1.
    glm::vec4 xyzw{0.0f, 0.0f, 0.0f, 1.0f};
    if (!j.is_array() || j.size() != 4)
        return codec::expected(cx, "[x, y, z, w] or {\"euler\": [x, y, z]}", j);
    VectorCodec<4>::read(j, xyzw, cx);
    // The file order is x, y, z, w, but this constructor takes w first.
    v = glm::quat(xyzw.w, xyzw.x, xyzw.y, xyzw.z);
}

// Always writes the four-number form, so a rotation authored as Euler angles comes back as a
// quaternion.
Json Codec<glm::quat>::write(const glm::quat& v, WriteContext&) {
    return Json::array({codec::number(v.x), codec::number(v.y), codec::number(v.z), codec::number(v.w)});
}

Json Codec<glm::quat>::schema(SchemaContext& cx) {
    Json euler = {{"type", "object"},
                  {"properties", {{"euler", VectorCodec<3>::schema(cx)}}},
                  {"required", Json::array({"euler"})},
                  {"additionalProperties", false}};
    return {{"oneOf", Json::array({VectorCodec<4>::schema(cx), euler})}};
}

namespace {
// Turns a pair of hex digits into 0..1: "80" is 128, and 128 / 255 is about 0.502. `out` is set
// only on success.
bool parseHex(std::string_view text, float& out) {
    unsigned value = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // from_chars stops quietly at the first character it cannot use, so the end pointer is
    // compared too; without that "1g" would be read as 1.
    if (ec != std::errc() || p != text.data() + text.size()) return false;
    out = static_cast<float>(value) / 255.0f;
    return true;
}
} // namespace

// "#ff8000" gives r = 1, g = 128 / 255 and b = 0, and alpha keeps the initial value of Color
// because the seven-character form has none. Parsing fills a temporary, so a bad pair late in the
// text leaves `v` unchanged.
void Codec<Color>::read(const Json& j, Color& v, ReadContext& cx) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        Color c;
        // The length test also guarantees that the substr positions below lie inside the string.
        const bool shapeOk = (s.size() == 7 || s.size() == 9) && s[0] == '#';
        if (shapeOk && parseHex(std::string_view(s).substr(1, 2), c.r) &&
            parseHex(std::string_view(s).substr(3, 2), c.g) &&
            parseHex(std::string_view(s).substr(5, 2), c.b) &&
            (s.size() == 7 || parseHex(std::string_view(s).substr(7, 2), c.a))) {
            v = c;
            return;
        }
        return codec::expected(cx, "a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]", j);
    }
    glm::vec4 rgba{1.0f};
    if (!j.is_array() || j.size() != 4)
        return codec::expected(cx, "a colour \"#rrggbbaa\" or [r, g, b, a]", j);
    VectorCodec<4>::read(j, rgba, cx);
    v = Color{rgba.x, rgba.y, rgba.z, rgba.w};
}

Json Codec<Color>::write(const Color& v, WriteContext&) {
    return Json::array({codec::number(v.r), codec::number(v.g), codec::number(v.b), codec::number(v.a)});
}

// The pattern allows six or eight hex digits, the same two lengths that read accepts.
Json Codec<Color>::schema(SchemaContext& cx) {
    return {
        {"oneOf", Json::array({VectorCodec<4>::schema(cx),
                               {{"type", "string"}, {"pattern", "^#([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"}}})}};
}

// A string names a curve asset, whose curve is assigned to `v`; the name is not kept, so write
// later produces the keys inline. If the lookup gives no curve asset, `v` stays as it was.
void Codec<Curve>::read(const Json& j, Curve& v, ReadContext& cx) {
    if (j.is_string()) {
        if (auto* a = dynamic_cast<const CurveAsset*>(
                cx.resolveAsset(j.get<std::string>(), CurveAsset::staticType())))
            v = a->curve;
        return;
    }
    if (!j.is_object() || !j.contains("keys") || j.size() != 1)
        return codec::expected(cx, "a curve {\"keys\": [[time, value], ...]} or a curve asset's name", j);
    const Json& keys = j["keys"];
    PathScope scope(cx, "keys");
    if (!keys.is_array()) return codec::expected(cx, "a list of keys", keys);
    // Cleared only once the shape is known to be right, so a malformed curve leaves the old keys,
    // while a valid one replaces them instead of adding to them.
    v.keys.clear();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        PathScope item(cx, i);
        const Json& k = keys[i];
        // A key has two or four numbers; three would give one tangent without the other. A bad key
        // is reported and skipped, and the rest are still read.
        if (!k.is_array() || (k.size() != 2 && k.size() != 4) ||
            !std::all_of(k.begin(), k.end(), [](const Json& n) { return n.is_number(); })) {
            codec::expected(cx, "a key [time, value] or [time, value, inTangent, outTangent]", k);
            continue;
        }
        // The zeros stand in for the tangents when a key has only time and value.
        float numbers[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        bool fits = true;
        // Stops at the first number that does not fit, so a key gives at most one range error and
        // is then left out whole.
        for (std::size_t n = 0; n < k.size() && fits; ++n)
            fits = codec::readFloat(k[n], numbers[n], cx);
        if (fits) v.keys.push_back(CurveKey{numbers[0], numbers[1], numbers[2], numbers[3]});
    }
}

// Tangents are written only if at least one is non-zero. A key with time 1, value 2 and zero
// tangents becomes [1, 2], which read turns back into the same key; with an outTangent of 0.5 it
// becomes [1, 2, 0, 0.5].
Json Codec<Curve>::write(const Curve& v, WriteContext&) {
    Json keys = Json::array();
    for (const CurveKey& k : v.keys) {
        Json key = Json::array({codec::number(k.time), codec::number(k.value)});
        if (k.inTangent != 0.0f || k.outTangent != 0.0f) {
            key.push_back(codec::number(k.inTangent));
            key.push_back(codec::number(k.outTangent));
        }
        keys.push_back(key);
    }
    return {{"keys", keys}};
}

Json Codec<Curve>::schema(SchemaContext&) {
    Json key = {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 2}, {"maxItems", 4}};
    Json inline_ = {{"type", "object"},
                    {"properties", {{"keys", {{"type", "array"}, {"items", key}}}}},
                    {"required", Json::array({"keys"})},
                    {"additionalProperties", false}};
    return {{"oneOf", Json::array({inline_, {{"type", "string"}, {"description", "name of a CurveAsset"}}})}};
}

// As with curves, a string takes over the gradient of an asset without keeping its name. In the
// inline form either list may be missing, and a bad key is reported and skipped without stopping
// the others.
void Codec<ColorGradient>::read(const Json& j, ColorGradient& v, ReadContext& cx) {
    if (j.is_string()) {
        if (auto* a = dynamic_cast<const GradientAsset*>(
                cx.resolveAsset(j.get<std::string>(), GradientAsset::staticType())))
            v = a->gradient;
        return;
    }
    if (!j.is_object())
        return codec::expected(cx, "a gradient {\"colorKeys\": [...], \"alphaKeys\": [...]}", j);
    // Starts from a fresh gradient so that keys from the previous value do not mix with those of
    // the file.
    v = ColorGradient{};
    for (const auto& [key, list] : j.items()) {
        PathScope scope(cx, key);
        if (key != "colorKeys" && key != "alphaKeys") {
            cx.error("a gradient has only \"colorKeys\" and \"alphaKeys\"");
            continue;
        }
        if (!list.is_array()) {
            codec::expected(cx, "a list of keys", list);
            continue;
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            PathScope item(cx, i);
            const Json& k = list[i];
            const char* valueKey = key == "colorKeys" ? "color" : "alpha";
            // Exactly two members, with both names present, rules out extra keys without looking
            // for them by name.
            if (!k.is_object() || !k.contains("time") || !k.contains(valueKey) || k.size() != 2 ||
                !k["time"].is_number()) {
                // The doubled braces are fmt's escape for a literal brace.
                codec::expected(cx, fmt::format("{{\"time\": t, \"{}\": ...}}", valueKey), k);
                continue;
            }
            float time = 0.0f;
            {
                // This scope has its own block so that it ends before the colour or alpha is read;
                // otherwise their errors would be located under "time". The continue inside it
                // moves on to the next key of the list.
                PathScope t(cx, "time");
                if (!codec::readFloat(k["time"], time, cx)) continue;
            }
            if (key == "colorKeys") {
                GradientColorKey ck;
                ck.time = time;
                PathScope c(cx, "color");
                // If the colour cannot be read, the error is reported and the key is still added
                // with its initial colour.
                Codec<Color>::read(k["color"], ck.color, cx);
                v.colorKeys.push_back(ck);
            } else {
                GradientAlphaKey ak;
                ak.time = time;
                PathScope a(cx, "alpha");
                Codec<float>::read(k["alpha"], ak.alpha, cx);
                v.alphaKeys.push_back(ak);
            }
        }
    }
}

// Both lists are written even when empty, always in the inline form.
Json Codec<ColorGradient>::write(const ColorGradient& v, WriteContext& cx) {
    Json colors = Json::array(), alphas = Json::array();
    for (const auto& k : v.colorKeys)
        colors.push_back({{"time", codec::number(k.time)}, {"color", Codec<Color>::write(k.color, cx)}});
    for (const auto& k : v.alphaKeys)
        alphas.push_back({{"time", codec::number(k.time)}, {"alpha", codec::number(k.alpha)}});
    return {{"colorKeys", colors}, {"alphaKeys", alphas}};
}

Json Codec<ColorGradient>::schema(SchemaContext& cx) {
    Json colorKey = {{"type", "object"},
                     {"properties", {{"time", {{"type", "number"}}}, {"color", Codec<Color>::schema(cx)}}},
                     {"additionalProperties", false}};
    Json alphaKey = {{"type", "object"},
                     {"properties", {{"time", {{"type", "number"}}}, {"alpha", {{"type", "number"}}}}},
                     {"additionalProperties", false}};
    Json inline_ = {{"type", "object"},
                    {"properties",
                     {{"colorKeys", {{"type", "array"}, {"items", colorKey}}},
                      {"alphaKeys", {{"type", "array"}, {"items", alphaKey}}}}},
                    {"additionalProperties", false}};
    return {
        {"oneOf", Json::array({inline_, {{"type", "string"}, {"description", "name of a GradientAsset"}}})}};
}

namespace {

// Used in an error message. Lists the type's own operations first, then those of each base in
// turn, and gives "none" rather than an empty text.
std::string operationList(const TypeInfo& type) {
    std::string out;
    for (const TypeInfo* t = &type; t; t = t->base)
        for (const OpInfo& op : t->operations)
            out += (out.empty() ? "" : ", ") + op.name;
    return out.empty() ? "none" : out;
}

// A null pointer `j` means that "arg" is absent, which differs from an "arg" holding JSON null:
// the latter is a valid empty reference. On false the error has already been reported. Inside the
// switch, break means a wrong JSON type and leads to the shared message at the end, while a number
// out of range returns directly because readInt or readFloat has reported it.
bool readArgument(const Json* j, const ArgType& type, OpArg& out, ReadContext& cx) {
    if (type.kind == ArgKind::None) {
        if (j) cx.error("this operation takes no argument; remove \"arg\"");
        return !j;
    }
    if (!j) {
        cx.error("this operation needs an argument \"arg\" of type " + describe(type));
        return false;
    }
    PathScope scope(cx, "arg");
    switch (type.kind) {
    case ArgKind::Bool:
        if (!j->is_boolean()) break;
        out = j->get<bool>();
        return true;
    case ArgKind::Int: {
        int value = 0;
        if (!j->is_number_integer()) break;
        if (!codec::readInt(*j, value, cx)) return false;
        out = value;
        return true;
    }
    case ArgKind::Float: {
        float value = 0.0f;
        if (!j->is_number()) break;
        if (!codec::readFloat(*j, value, cx)) return false;
        out = value;
        return true;
    }
    case ArgKind::String:
        if (!j->is_string()) break;
        out = j->get<std::string>();
        return true;
    case ArgKind::Object:
        // The comma expression stores an empty reference and returns true. The type is spelled out
        // so that the argument holds an object reference and not the no-argument state.
        if (j->is_null()) return out = Ref<SceneObject>(), true;
        if (!j->is_string()) break;
        out = Ref<SceneObject>(cx.resolveObject(j->get<std::string>()));
        return true;
    case ArgKind::Component:
        if (j->is_null()) return out = Ref<Component>(), true;
        if (!j->is_string()) break;
        // type.type is dereferenced here and for assets, so an operation with such an argument
        // must be declared with its type.
        out = Ref<Component>(cx.resolveComponent(j->get<std::string>(), *type.type));
        return true;
    case ArgKind::Asset:
        if (j->is_null()) return out = static_cast<const Asset*>(nullptr), true;
        if (!j->is_string()) break;
        out = cx.resolveAsset(j->get<std::string>(), *type.type);
        return true;
    // Already handled at the top; listed so that the switch covers this kind too.
    case ArgKind::None:
        break;
    }
    codec::expected(cx, "an argument of type " + describe(type), *j);
    return false;
}

// Picks the JSON form from the type held in the variant. Floats go through codec::number to keep
// their short text, references through the context, and an unset asset becomes null; the last
// branch takes plain values such as bool, int and string.
Json writeArgument(const OpArg& arg, WriteContext& cx) {
    return std::visit(
        [&](const auto& v) -> Json {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>)
                return nullptr;
            else if constexpr (std::is_same_v<V, float>)
                return codec::number(v);
            else if constexpr (std::is_same_v<V, Ref<SceneObject>> || std::is_same_v<V, Ref<Component>>)
                return cx.reference(v);
            else if constexpr (std::is_same_v<V, const Asset*>)
                return v ? Json(v->name) : Json();
            else
                return v;
        },
        arg);
}

} // namespace

namespace {

// Reads one binding; returns false (after reporting) when it cannot be used.
bool readBinding(const Json& b, CallbackBinding& binding, ReadContext& cx) {
    // Each key is looked up once: a scene load reads every binding of the scene.
    // By string_view, which compares the length first (a const char* key is measured at every comparison).
    const auto targetAt = b.find(std::string_view("target")), callAt = b.find(std::string_view("call"));
    // is_object comes first: on anything else find returns end(), and the iterators must not be
    // dereferenced.
    if (!b.is_object() || targetAt == b.end() || callAt == b.end() || !targetAt->is_string() ||
        !callAt->is_string()) {
        codec::expected(cx, "a call {\"target\": \"id\", \"call\": \"Type.Operation\", \"arg\": ...}", b);
        return false;
    }
    // An unexpected key rejects the whole binding, so a misspelt "arg" is reported and not
    // ignored.
    for (const auto& [key, value] : b.items())
        if (const std::string_view name = key; name != "target" && name != "call" && name != "arg") {
            PathScope k(cx, key);
            cx.error("a call has only \"target\", \"call\" and \"arg\"");
            return false;
        }
    const std::string& target = targetAt->get_ref<const std::string&>();
    const std::string& call = callAt->get_ref<const std::string&>();
    const auto argAt = b.find(std::string_view("arg"));
    const Json* arg = argAt != b.end() ? &*argAt : nullptr;
    // The text is kept as authored, and write puts it back unchanged.
    binding.callName = call;
    // Splits at the last dot, so a type name may itself contain dots: "A.B.Run" is operation "Run"
    // of type "A.B". With no dot the call is a built-in object operation.
    const auto dot = call.rfind('.');
    if (dot == std::string::npos) {
        binding.operation = TypeRegistry::instance().findObjectOperation(call);
        if (!binding.operation) {
            PathScope c(cx, "call");
            cx.error(fmt::format("no built-in object operation \"{}\"; use \"SetActive\", or name a script "
                                 "operation as \"Type.Operation\"",
                                 call));
            return false;
        }
        PathScope t(cx, "target");
        // This branch fills `object` and the other fills `component`; write relies on that to
        // choose the target.
        binding.object = Ref<SceneObject>(cx.resolveObject(target));
    } else {
        const std::string_view typeName = std::string_view(call).substr(0, dot);
        const std::string_view opName = std::string_view(call).substr(dot + 1);
        const TypeInfo* type = TypeRegistry::instance().find(typeName);
        // Asset types are refused even when registered, since the target is resolved as a
        // component below.
        if (!type || type->kind == TypeKind::Asset) {
            PathScope c(cx, "call");
            cx.error(
                fmt::format("unknown type \"{}\" in \"{}\"; check the spelling (types are case-sensitive)",
                            typeName, call));
            return false;
        }
        binding.operation = type->findOperation(opName);
        if (!binding.operation) {
            PathScope c(cx, "call");
            cx.error(fmt::format("{} has no operation \"{}\" (its operations: {})", typeName, opName,
                                 operationList(*type)));
            return false;
        }
        // The scope closes with this branch, so errors about the argument are not placed under
        // "target".
        PathScope t(cx, "target");
        binding.component = Ref<Component>(cx.resolveComponent(target, *type));
    }
    // The operation has to be known first, because its declared argument type decides how "arg" is
    // read.
    return readArgument(arg, binding.operation->arg, binding.argument, cx);
}

} // namespace

// Any earlier bindings are dropped first, even if the new value is malformed, and null means an
// empty list. The label records the place in the file before the shape checks, so an empty list
// has one too. Bindings that fail are left out; the rest keep their order.
void Codec<CallbackList>::read(const Json& j, CallbackList& v, ReadContext& cx) {
    v.bindings.clear();
    v.label = cx.location();
    if (j.is_null()) return;
    if (!j.is_array()) return codec::expected(cx, "a list of calls [{\"target\": ..., \"call\": ...}]", j);
    for (std::size_t i = 0; i < j.size(); ++i) {
        PathScope item(cx, i);
        CallbackBinding binding;
        if (readBinding(j[i], binding, cx)) v.bindings.push_back(std::move(binding));
    }
}

Json Codec<CallbackList>::write(const CallbackList& v, WriteContext& cx) {
    Json out = Json::array();
    for (const CallbackBinding& b : v.bindings) {
        // A binding has a component or an object target, so an unset component means the object
        // reference is the one to write.
        Json call = {{"target", b.component.isSet() ? cx.reference(b.component) : cx.reference(b.object)},
                     {"call", b.callName}};
        // "arg" is left out for operations without an argument, because readArgument refuses it
        // there.
        if (b.operation && b.operation->arg.kind != ArgKind::None)
            call["arg"] = writeArgument(b.argument, cx);
        out.push_back(std::move(call));
    }
    return out;
}

Json Codec<CallbackList>::schema(SchemaContext& cx) {
    // Every callback list has the same shape, with the whole list of operations: defined once.
    static const std::string kName = "callbacks";
    if (!cx.needs(kName)) return {{"$ref", "#/$defs/" + kName}};
    // Collects the names allowed for "call" in the two forms readBinding tells apart: bare for
    // object operations, "Type.Operation" for the operations of registered types.
    Json calls = Json::array();
    for (const OpInfo& op : TypeRegistry::instance().objectOperations())
        calls.push_back(op.name);
    for (const auto& type : TypeRegistry::instance().all())
        for (const OpInfo& op : type->operations)
            calls.push_back(type->name + "." + op.name);
    // "arg" has an empty schema, which accepts anything, because its type depends on the
    // operation; readArgument does the real check.
    Json binding = {
        {"type", "object"},
        {"properties",
         {{"target",
           {{"type", "string"}, {"description", "id of the target object (\"id\" or \"id#Type\")"}}},
          {"call", {{"enum", calls}}},
          {"arg", Json::object()}}},
        {"required", Json::array({"target", "call"})},
        {"additionalProperties", false}};
    cx.define(kName,
              {{"type", Json::array({"array", "null"})},
               {"description",
                "callbacks invoked in order: {\"target\": id, \"call\": \"Type.Operation\", \"arg\": value}"},
               {"items", binding}});
    return {{"$ref", "#/$defs/" + kName}};
}

// Visits both possible targets of each binding, whichever is set, and the argument when it holds a
// reference. get_if points into the stored argument, so the visitor gets the reference itself and
// not a copy.
void Codec<CallbackList>::visitRefs(CallbackList& v, RefVisitor& visitor) {
    for (CallbackBinding& b : v.bindings) {
        visitor.visit(b.component);
        visitor.visit(b.object);
        if (auto* r = std::get_if<Ref<SceneObject>>(&b.argument)) visitor.visit(*r);
        if (auto* r = std::get_if<Ref<Component>>(&b.argument)) visitor.visit(*r);
    }
}

} // namespace casework

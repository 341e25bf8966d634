#pragma once
// Codec<T>: how a field type is read from a scene file, written for the inspector, described in the
// schema and searched for references. Supported field types:
//   bool, int, float, std::string, std::optional<std::string> (null = absent, distinct from ""),
//   std::u16string (on-screen text, written as UTF-8), glm::vec2/vec3/vec4, glm::quat, Color,
//   enums declared with CASEWORK_ENUM, Ref<T>, const A* for assets, Curve, ColorGradient, CallbackList,
//   std::vector of any of these, and records (structs with `static void describe(RecordBuilder<R>&)`).

#include "casework/engine/core/Asset.h"
#include "casework/engine/core/CallbackList.h"
#include "casework/engine/core/Reflection.h"
#include "casework/engine/math/Color.h"
#include "casework/engine/math/ColorGradient.h"
#include "casework/engine/math/Curve.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace casework {

template <class T, class Enable = void>
struct Codec; // specialised below for every supported field type

template <class R>
class RecordBuilder;

namespace codec {
/// JSON number for a float: the shortest decimal text that reads back as the same 32-bit float.
Json number(float value);
std::string typeName(const Json& j);
void expected(ReadContext& cx, std::string_view what, const Json& found);
Json nullable(Json schema);
/// `j` (a number) as a float. False, after reporting the float's range, when a 32-bit float cannot hold
/// it: beyond about 3.4e38 in magnitude, or a non-zero magnitude below 1.4e-45 (which would become 0).
bool readFloat(const Json& j, float& out, ReadContext& cx);
/// `j` (an integer) as an int. False, after reporting the int's range, outside -2147483648 to 2147483647
/// (an integer above 2^63 included, which would otherwise wrap).
bool readInt(const Json& j, int& out, ReadContext& cx);
} // namespace codec

// Enumerations: EnumNames and CASEWORK_ENUM are declared in TypeDecl.h.

// Records
// -----------------------------------------------------------------------------------------------------
template <class R>
concept Described = requires(RecordBuilder<R>& b) {
    R::describe(b);
};

template <class R>
const RecordInfo& recordInfo();

// Scalars ------------------------------------------------------------------------------------------------
template <>
struct Codec<bool> {
    static void read(const Json& j, bool& v, ReadContext& cx) {
        if (!j.is_boolean()) return codec::expected(cx, "true or false", j);
        v = j.get<bool>();
    }
    static Json write(const bool& v, WriteContext&) { return v; }
    static Json schema(SchemaContext&) { return {{"type", "boolean"}}; }
};

template <>
struct Codec<int> {
    static void read(const Json& j, int& v, ReadContext& cx);
    static Json write(const int& v, WriteContext&) { return v; }
    static Json schema(SchemaContext&) { return {{"type", "integer"}}; }
};

template <>
struct Codec<float> {
    static void read(const Json& j, float& v, ReadContext& cx) {
        if (!j.is_number()) return codec::expected(cx, "a number", j);
        codec::readFloat(j, v, cx);
    }
    static Json write(const float& v, WriteContext&) { return codec::number(v); }
    static Json schema(SchemaContext&) { return {{"type", "number"}}; }
};

template <>
struct Codec<std::string> {
    static void read(const Json& j, std::string& v, ReadContext& cx) {
        if (!j.is_string()) return codec::expected(cx, "a string", j);
        v = j.get<std::string>();
    }
    static Json write(const std::string& v, WriteContext&) { return v; }
    static Json schema(SchemaContext&) { return {{"type", "string"}}; }
};

template <>
struct Codec<std::optional<std::string>> {
    static void read(const Json& j, std::optional<std::string>& v, ReadContext& cx) {
        if (j.is_null()) return v.reset();
        if (!j.is_string()) return codec::expected(cx, "a string or null", j);
        v = j.get<std::string>();
    }
    static Json write(const std::optional<std::string>& v, WriteContext&) { return v ? Json(*v) : Json(); }
    static Json schema(SchemaContext&) { return {{"type", Json::array({"string", "null"})}}; }
};

template <>
struct Codec<std::u16string> {
    static void read(const Json& j, std::u16string& v, ReadContext& cx);
    static Json write(const std::u16string& v, WriteContext&);
    static Json schema(SchemaContext&) { return {{"type", "string"}}; }
};

template <int N>
struct VectorCodec {
    template <class V>
    static void read(const Json& j, V& v, ReadContext& cx) {
        if (!j.is_array() || j.size() != N) return codec::expected(cx, std::to_string(N) + " numbers", j);
        for (int i = 0; i < N; ++i)
            if (!j[i].is_number()) return codec::expected(cx, std::to_string(N) + " numbers", j);
        for (int i = 0; i < N; ++i) {
            float component = 0.0f;
            PathScope scope(cx, static_cast<std::size_t>(i));
            if (!codec::readFloat(j[i], component, cx)) return;
            v[i] = component;
        }
    }
    template <class V>
    static Json write(const V& v, WriteContext&) {
        Json out = Json::array();
        for (int i = 0; i < N; ++i)
            out.push_back(codec::number(v[i]));
        return out;
    }
    static Json schema(SchemaContext&) {
        return {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", N}, {"maxItems", N}};
    }
};
template <>
struct Codec<glm::vec2> : VectorCodec<2> {};
template <>
struct Codec<glm::vec3> : VectorCodec<3> {};
template <>
struct Codec<glm::vec4> : VectorCodec<4> {};

/// A rotation: [x, y, z, w] as a quaternion, or {"euler": [x, y, z]} in degrees.
template <>
struct Codec<glm::quat> {
    static void read(const Json& j, glm::quat& v, ReadContext& cx);
    static Json write(const glm::quat& v, WriteContext&);
    static Json schema(SchemaContext&);
};

/// A colour: [r, g, b, a] with components 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct Codec<Color> {
    static void read(const Json& j, Color& v, ReadContext& cx);
    static Json write(const Color& v, WriteContext&);
    static Json schema(SchemaContext&);
};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void read(const Json& j, E& v, ReadContext& cx) {
        // A number is accepted only when it is the number of one of the names (read without wrapping).
        const bool fitsLong =
            j.is_number_integer() &&
            (!j.is_number_unsigned() ||
             j.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<long long>::max()));
        if (fitsLong)
            for (const auto& [name, value] : EnumNames<E>::values)
                if (static_cast<long long>(value) == j.get<long long>()) {
                    v = value;
                    return;
                }
        if (j.is_string()) {
            for (const auto& [name, value] : EnumNames<E>::values)
                if (name == j.get<std::string>()) {
                    v = value;
                    return;
                }
        }
        codec::expected(cx, "one of " + names(), j);
    }
    static Json write(const E& v, WriteContext&) {
        for (const auto& [name, value] : EnumNames<E>::values)
            if (value == v) return std::string(name);
        return static_cast<int>(v);
    }
    static Json schema(SchemaContext&) {
        Json options = Json::array();
        for (const auto& [name, value] : EnumNames<E>::values)
            options.push_back(std::string(name));
        return {{"oneOf", Json::array({{{"enum", options}}, {{"type", "integer"}}})}};
    }
    static std::string names() {
        std::string out;
        for (const auto& [name, value] : EnumNames<E>::values)
            out += (out.empty() ? "\"" : ", \"") + std::string(name) + "\"";
        return out;
    }
};

// References ---------------------------------------------------------------------------------------------
template <class T>
struct Codec<Ref<T>> {
    static void read(const Json& j, Ref<T>& v, ReadContext& cx) {
        if (j.is_null()) return v.reset(nullptr, nullptr);
        if (!j.is_string()) return codec::expected(cx, "an object id (a string) or null", j);
        if constexpr (std::is_same_v<T, SceneObject>) {
            v = Ref<SceneObject>(cx.resolveObject(j.get<std::string>()));
        } else {
            Component* c = cx.resolveComponent(j.get<std::string>(), T::staticType());
            v = Ref<T>(static_cast<T*>(c));
        }
    }
    static Json write(const Ref<T>& v, WriteContext& cx) { return cx.reference(v); }
    static Json schema(SchemaContext&) {
        std::string what = "an object";
        if constexpr (!std::is_same_v<T, SceneObject>) what += " with a " + T::staticType().name;
        return {{"type", Json::array({"string", "null"})}, {"description", "id of " + what}};
    }
    static void visitRefs(Ref<T>& v, RefVisitor& visitor) { visitor.visit(v); }
};

template <class A>
struct Codec<const A*, std::enable_if_t<std::is_base_of_v<Asset, A>>> {
    static void read(const Json& j, const A*& v, ReadContext& cx) {
        if (j.is_null()) {
            v = nullptr;
            return;
        }
        if (!j.is_string()) return codec::expected(cx, "an asset name (a string) or null", j);
        v = dynamic_cast<const A*>(cx.resolveAsset(j.get<std::string>(), A::staticType()));
    }
    static Json write(const A* const& v, WriteContext&) { return v ? Json(v->name) : Json(); }
    static Json schema(SchemaContext&) {
        return {{"type", Json::array({"string", "null"})},
                {"description", "name of a " + A::staticType().name + " asset"}};
    }
};

/// A curve: {"keys": [[time, value], [time, value, inTangent, outTangent], ...]} or a curve asset's name.
template <>
struct Codec<Curve> {
    static void read(const Json& j, Curve& v, ReadContext& cx);
    static Json write(const Curve& v, WriteContext&);
    static Json schema(SchemaContext&);
};

/// A gradient: {"colorKeys": [{"time": t, "color": c}], "alphaKeys": [{"time": t, "alpha": a}]} or a
/// gradient asset's name.
template <>
struct Codec<ColorGradient> {
    static void read(const Json& j, ColorGradient& v, ReadContext& cx);
    static Json write(const ColorGradient& v, WriteContext&);
    static Json schema(SchemaContext&);
};

/// A callback list: [{"target": "id", "call": "Type.Operation", "arg": value}, ...]; built-in object
/// operations are called without a type ("call": "SetActive").
template <>
struct Codec<CallbackList> {
    static void read(const Json& j, CallbackList& v, ReadContext& cx);
    static Json write(const CallbackList& v, WriteContext& cx);
    static Json schema(SchemaContext&);
    static void visitRefs(CallbackList& v, RefVisitor& visitor);
};

// Containers and records -----------------------------------------------------------------------------------
template <class T>
concept HasRefs = requires(T& v, RefVisitor& r) {
    Codec<T>::visitRefs(v, r);
};

template <class T>
struct Codec<std::vector<T>> {
    static void read(const Json& j, std::vector<T>& v, ReadContext& cx) {
        if (!j.is_array()) return codec::expected(cx, "a list", j);
        v.clear();
        v.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            PathScope scope(cx, i);
            Codec<T>::read(j[i], v[i], cx);
        }
    }
    static Json write(const std::vector<T>& v, WriteContext& cx) {
        Json out = Json::array();
        for (const T& item : v)
            out.push_back(Codec<T>::write(item, cx));
        return out;
    }
    static Json schema(SchemaContext& cx) { return {{"type", "array"}, {"items", Codec<T>::schema(cx)}}; }
    static void visitRefs(std::vector<T>& v, RefVisitor& visitor) requires HasRefs<T> {
        for (T& item : v)
            Codec<T>::visitRefs(item, visitor);
    }
};

namespace codec {
void readFields(const std::vector<FieldInfo>& fields, const std::string& typeName, void* owner, const Json& j,
                ReadContext& cx);
Json writeFields(const std::vector<FieldInfo>& fields, const void* owner, WriteContext& cx);
Json recordSchema(const RecordInfo& info, SchemaContext& cx);
/// The schema of one field, with its initial value as "default" (when it has one worth showing) and its
/// meaning as "description". A reference's schema already describes its target ("id of an object with a
/// Cell"); the meaning then follows it after kMeaningSeparator.
inline constexpr std::string_view kMeaningSeparator = ": ";
Json fieldSchema(const FieldInfo& field, SchemaContext& cx);
void visitFields(const std::vector<FieldInfo>& fields, void* owner, RefVisitor& visitor);
} // namespace codec

template <Described R>
struct Codec<R> {
    static void read(const Json& j, R& v, ReadContext& cx) {
        codec::readFields(recordInfo<R>().fields, recordInfo<R>().name, &v, j, cx);
    }
    static Json write(const R& v, WriteContext& cx) {
        return codec::writeFields(recordInfo<R>().fields, &v, cx);
    }
    static Json schema(SchemaContext& cx) { return codec::recordSchema(recordInfo<R>(), cx); }
    static void visitRefs(R& v, RefVisitor& visitor) {
        codec::visitFields(recordInfo<R>().fields, &v, visitor);
    }
};

// Field descriptions --------------------------------------------------------------------------------------
template <class Owner, class M>
FieldInfo makeField(std::string name, M Owner::*member, bool authored, std::string description = {}) {
    FieldInfo f;
    f.name = std::move(name);
    f.authored = authored;
    f.description = std::move(description);
    f.read = [member](void* o, const Json& j, ReadContext& cx) {
        Codec<M>::read(j, static_cast<Owner*>(o)->*member, cx);
    };
    f.write = [member](const void* o, WriteContext& cx) {
        return Codec<M>::write(static_cast<const Owner*>(o)->*member, cx);
    };
    f.schema = [](SchemaContext& cx) { return Codec<M>::schema(cx); };
    f.copy = [member](void* to, const void* from) {
        static_cast<Owner*>(to)->*member = static_cast<const Owner*>(from)->*member;
    };
    if constexpr (HasRefs<M>)
        f.visitRefs = [member](void* o, RefVisitor& v) {
            Codec<M>::visitRefs(static_cast<Owner*>(o)->*member, v);
        };
    if constexpr (std::is_default_constructible_v<Owner> && !std::is_abstract_v<Owner>)
        f.initial = [member](WriteContext& cx) {
            const Owner fresh{};
            return Codec<M>::write(fresh.*member, cx);
        };
    return f;
}

/// Collects the fields of a record (or, through TypeBuilder, of a class).
template <class Owner>
class FieldListBuilder {
public:
    explicit FieldListBuilder(std::vector<FieldInfo>& fields) : fields_(fields) {}
    /// An authored field: filled from scene files; a field left out keeps its C++ initial value.
    /// `description` is one short line on what it means to a writer, with its unit where it has one:
    ///   t.authored("TimeWait", &Timer::TimeWait, "seconds from the first frame to the callbacks");
    /// The schema shows it on hover in editors and docs/scripts.md lists it; a test fails on an authored
    /// field of a registered type without one, so a new script documents itself.
    template <class M>
    FieldListBuilder& authored(std::string name, M Owner::*member, std::string description = {}) {
        fields_.push_back(makeField<Owner>(std::move(name), member, true, std::move(description)));
        return *this;
    }
    /// Runtime state: shown by the inspector, never read from files.
    template <class M>
    FieldListBuilder& runtime(std::string name, M Owner::*member) {
        fields_.push_back(makeField<Owner>(std::move(name), member, false));
        return *this;
    }

private:
    std::vector<FieldInfo>& fields_;
};

template <class R>
class RecordBuilder : public FieldListBuilder<R> {
public:
    RecordBuilder(RecordInfo& info) : FieldListBuilder<R>(info.fields), info_(info) {}
    /// The record's name in files and the schema, e.g. "EventsSystem.EventSettings".
    RecordBuilder& named(std::string name) {
        info_.name = std::move(name);
        return *this;
    }

private:
    RecordInfo& info_;
};

template <class R>
const RecordInfo& recordInfo() {
    static const RecordInfo info = [] {
        RecordInfo i;
        RecordBuilder<R> b(i);
        R::describe(b);
        return i;
    }();
    return info;
}

} // namespace casework

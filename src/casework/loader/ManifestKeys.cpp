/*
 * Builds a table of the manifest's settings, each with its schema, its refusal message and a
 * function that stores its value, and uses that one table both to check values and to write the
 * JSON schema. describe() fills the table on the first call of groups(). A reader passes a value
 * to allows() with the key's schema and may call the store function only on true, since the stores
 * convert without checking. The name and the scene list stand outside the table, with schemas of
 * their own and a function each that returns the problem as text, empty for none.
 */
#include "casework/loader/ManifestKeys.h"

#include "casework/engine/core/FieldCodec.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace casework {
namespace {

using L = ManifestLimits;

Json described(Json schema, const char* meaning) {
    schema["description"] = meaning;
    return schema;
}

// A number of seconds held by `member` of the settings.
ManifestSetting seconds(std::string key, const char* meaning, float GameSettings::*owner, float initial,
                        float WorldSettings::*world = nullptr) {
    // One of the two member pointers is used: `world` when it is given, otherwise `owner`.
    // fixedDeltaTime passes a null `owner`, which is not dereferenced because its `world` is set.
    Json schema = {{"type", "number"}, {"minimum", L::kMinSeconds}, {"maximum", L::kMaxSeconds}};
    schema["description"] = meaning;
    schema["default"] = codec::number(initial);
    return {std::move(key), std::move(schema),
            fmt::format("expected a number of seconds from {} to {}", L::kMinSeconds, L::kMaxSeconds),
            [owner, world](const Json& v, GameSettings& s) {
                (world ? s.world.*world : s.*owner) = v.get<float>();
            }};
}

// The text held by `member` of the ads settings (never shown in a message: it may be a secret).
ManifestSetting text(std::string key, const char* meaning, std::string AdsSettings::*member) {
    return {std::move(key), described({{"type", "string"}}, meaning), "expected a string",
            [member](const Json& v, GameSettings& s) { s.ads.*member = v.get<std::string>(); }};
}

// Works on a copy of the keys, so sorting the message's list leaves the settings in the declared
// order that groups() hands out.
std::string listed(const std::vector<ManifestSetting>& settings, bool sorted) {
    std::vector<std::string> keys;
    for (const ManifestSetting& s : settings)
        keys.push_back(s.key);
    if (sorted) std::sort(keys.begin(), keys.end());
    std::string out;
    for (const std::string& k : keys)
        out += (out.empty() ? "" : ", ") + k;
    return out;
}

std::vector<ManifestGroup> describe() {
    // Defaults come from a default-constructed GameSettings, the values that keys left out of the
    // manifest keep, so a changed initialiser in the structs reaches the schema by itself.
    const GameSettings initial;
    ManifestGroup settings{"settings", "", "", {}};
    // An entry added here also appears in the unknown-key message and in schema(). Its store
    // function may rely only on bounds that allows() evaluates.
    settings.settings = {
        seconds("frameTime", "seconds of real time per frame of a headless run", &GameSettings::frameTime,
                initial.frameTime),
        seconds("fixedDeltaTime", "seconds of game time per fixed step", nullptr,
                initial.world.fixedDeltaTime, &WorldSettings::fixedDeltaTime),
        {"maxFixedStepsPerFrame",
         {{"type", "integer"},
          {"minimum", 1},
          {"maximum", L::kMaxFixedSteps},
          {"default", initial.world.maxFixedStepsPerFrame},
          {"description", "fixed steps a frame may catch up at most"}},
         fmt::format("expected an integer from 1 to {}", L::kMaxFixedSteps),
         [](const Json& v, GameSettings& s) {
             // The narrowing to int loses nothing, because allows() has held the value to 1 to
             // 1000.
             s.world.maxFixedStepsPerFrame = static_cast<int>(v.get<std::uint64_t>());
         }},
        {"screen",
         {{"type", "array"},
          {"items", {{"type", "integer"}, {"minimum", 1}, {"maximum", L::kMaxScreenPixels}}},
          {"minItems", 2},
          {"maxItems", 2},
          {"default", {initial.world.screenSize.x, initial.world.screenSize.y}},
          {"description", "[width, height] of the simulated screen in pixels"}},
         fmt::format("expected [width, height] in pixels, each from 1 to {}", L::kMaxScreenPixels),
         [](const Json& v, GameSettings& s) {
             // Both elements exist because the schema asks for exactly two items, and each fits an
             // int, being at most 16384.
             s.world.screenSize = {static_cast<int>(v[0].get<std::uint64_t>()),
                                   static_cast<int>(v[1].get<std::uint64_t>())};
         }},
        {"seed",
         {{"type", "integer"},
          {"minimum", 0},
          {"default", initial.world.seed},
          {"description", "seed of the game's random numbers"}},
         "expected an integer from 0 to 18446744073709551615 (2^64 - 1)",
         [](const Json& v, GameSettings& s) { s.world.seed = v.get<std::uint64_t>(); }},
        {"readingSpeed",
         {{"type", "number"},
          {"exclusiveMinimum", 0},
          {"maximum", L::kMaxReadingSpeed},
          {"description", "characters a second players read: casework check finds speeches shown for less "
                          "(CW803); left out, nothing is checked"}},
         fmt::format("expected a number of characters a second, above 0 and at most {}", L::kMaxReadingSpeed),
         [](const Json& v, GameSettings& s) { s.readingSpeed = v.get<float>(); }},
    };
    // Listed in the order of the keys' names, as the message has always given them.
    settings.unknown = "unknown setting (settings: " + listed(settings.settings, true) + ")";

    ManifestGroup ads{"ads", "account settings of the advertising service (never printed)", "", {}};
    ads.settings = {
        text("sdkKey", "the account's key with the advertising service", &AdsSettings::sdkKey),
        text("interstitialAdUnitId", "the ad unit interstitials are loaded from",
             &AdsSettings::interstitialAdUnitId),
        text("rewardedAdUnitId", "the ad unit rewarded videos are loaded from",
             &AdsSettings::rewardedAdUnitId),
    };
    ads.unknown = "unknown ads setting (its keys: " + listed(ads.settings, false) + ")";
    return {std::move(settings), std::move(ads)};
}

// allows() reads only the type and minLength of this schema. nameProblem() applies the length
// limit and the pattern by hand, so a change to either rule has to be made in both places.
const Json& nameSchema() {
    static const Json schema = {{"type", "string"},
                                {"minLength", 1},
                                {"maxLength", L::kMaxNameBytes},
                                {"pattern", "^[^./\\\\][^/\\\\]*$"},
                                {"description", "the game's name; the progress file is NAME.prefs"}};
    return schema;
}

// Serves the written schema only: scenesProblem() tests the list itself, so changing minItems here
// does not change which manifests are refused.
const Json& scenesSchema() {
    static const Json schema = {
        {"type", "array"},
        {"items", {{"type", "string"}}},
        {"minItems", 1},
        {"description", "scene files relative to the manifest, in build order; the first is the boot scene"}};
    return schema;
}

} // namespace

const std::vector<ManifestGroup>& ManifestKeys::groups() {
    static const std::vector<ManifestGroup> described = describe();
    return described;
}

std::vector<std::string> ManifestKeys::topLevel() {
    std::vector<std::string> out = {"name", "scenes"};
    for (const ManifestGroup& g : groups())
        out.push_back(g.key);
    return out;
}

std::string ManifestKeys::nameProblem(const Json* name) {
    // A missing name, a non-string and an empty string all leave here, so get() below has a string
    // and front() has a character to look at.
    if (!name || !allows(nameSchema(), *name)) return "a game needs a non-empty \"name\"";
    const std::string n = name->get<std::string>();
    // The schema's pattern, and no control character (which a pattern cannot say in every editor).
    const bool plain =
        n.size() <= L::kMaxNameBytes && n.front() != '.' && std::none_of(n.begin(), n.end(), [](char c) {
            // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would otherwise be
            // negative, count as below 0x20 and get the name refused as if it held a control
            // character.
            return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
        });
    if (plain) return {};
    return fmt::format("the name is a plain file name, since it names the progress file NAME.prefs: 1 to {} "
                       "bytes, no '/', '\\' or control characters, not starting with '.'",
                       L::kMaxNameBytes);
}

// Judges the list as a whole, not its entries: [1, 2] passes here, and an entry that is not a
// string has kSceneEntry as its own message.
std::string ManifestKeys::scenesProblem(const Json* scenes) {
    if (scenes && scenes->is_array() && !scenes->empty()) return {};
    return "a game needs a non-empty list \"scenes\" of scene files (the first is the boot scene)";
}

// Picks the test by the schema's type; a bound that the schema leaves out falls back to one that
// refuses nothing, and keywords not read here, such as pattern, have no effect. Array items go
// through the same function: screen [1280, 0] fails on its second item, 0 being below the minimum
// of 1.
bool ManifestKeys::allows(const Json& schema, const Json& value) {
    const std::string type = schema.value("type", "");
    if (type == "string") {
        // Lengths here bound a name of plain bytes; "minLength" is all the manifest's strings need.
        return value.is_string() &&
               value.get_ref<const std::string&>().size() >= schema.value("minLength", std::size_t{0});
    }
    if (type == "array") {
        // Without maxItems the array's own size is the upper bound, which it cannot exceed.
        if (!value.is_array() || value.size() < schema.value("minItems", std::size_t{0}) ||
            value.size() > schema.value("maxItems", value.size()))
            return false;
        // On a const schema [] cannot add a missing key, so every array schema passed in has to
        // carry "items".
        const Json& items = schema["items"];
        return std::all_of(value.begin(), value.end(), [&](const Json& v) { return allows(items, v); });
    }
    if (type == "integer") {
        // The parser keeps every integer of at least 0 as unsigned: a negative one, or 2.0, is not one
        // of these ranges (all start at 0 or above), and none wraps.
        if (!value.is_number_unsigned()) return false;
        // An integer of 2^64 or more is parsed as floating point, so it was refused above and does
        // not arrive here cut down.
        const std::uint64_t v = value.get<std::uint64_t>();
        return v >= schema.value("minimum", std::uint64_t{0}) &&
               v <= schema.value("maximum", std::numeric_limits<std::uint64_t>::max());
    }
    if (type == "number") {
        // Integers count as numbers too: a frameTime of 1 is allowed and equals its maximum.
        if (!value.is_number()) return false;
        const double v = value.get<double>();
        // Where there is no exclusiveMinimum, the strict test compares with minus infinity and
        // passes every finite number. readingSpeed sets it to 0, so 0 is refused and 0.5 is
        // allowed.
        return v >= schema.value("minimum", -std::numeric_limits<double>::infinity()) &&
               v > schema.value("exclusiveMinimum", -std::numeric_limits<double>::infinity()) &&
               v <= schema.value("maximum", std::numeric_limits<double>::infinity());
    }
    // A schema whose type is missing or not handled above allows nothing, so a setting of a new
    // type needs its branch here first.
    return false;
}

Json ManifestKeys::schema() {
    Json properties = {{"name", nameSchema()}, {"scenes", scenesSchema()}};
    // Copies the same schemas that allows() checks with, grouped under each settings object's key.
    for (const ManifestGroup& g : groups()) {
        Json keys = Json::object();
        for (const ManifestSetting& s : g.settings)
            keys[s.key] = s.schema;
        Json group = {{"type", "object"}};
        if (!g.description.empty()) group["description"] = g.description;
        group["properties"] = std::move(keys);
        group["additionalProperties"] = false;
        properties[g.key] = std::move(group);
    }
    return {{"type", "object"},
            {"title", "casework game manifest"},
            {"properties", std::move(properties)},
            {"required", Json::array({"name", "scenes"})},
            {"additionalProperties", false}};
}

} // namespace casework

#include "casework/loader/Game.h"

#include "casework/loader/SceneComposer.h"
#include "casework/loader/SceneReader.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>

namespace casework {
namespace {

constexpr double kMinSeconds = ManifestLimits::kMinSeconds, kMaxSeconds = ManifestLimits::kMaxSeconds;
constexpr std::uint64_t kMaxFixedSteps = ManifestLimits::kMaxFixedSteps;
constexpr std::uint64_t kMaxScreenPixels = ManifestLimits::kMaxScreenPixels;
constexpr std::size_t kMaxNameBytes = ManifestLimits::kMaxNameBytes;

bool secondsInRange(const Json& j) {
    return j.is_number() && j.get<double>() >= kMinSeconds && j.get<double>() <= kMaxSeconds;
}

// An integer from `low` to `high`, read without wrapping (the parser keeps every integer of at least 0
// as unsigned, so a negative one is simply out of these ranges).
bool integerInRange(const Json& j, std::uint64_t low, std::uint64_t high) {
    return j.is_number_unsigned() && j.get<std::uint64_t>() >= low && j.get<std::uint64_t>() <= high;
}

bool plainFileName(const std::string& name) {
    if (name.empty() || name.size() > kMaxNameBytes || name.front() == '.') return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
}

} // namespace

Game::~Game() = default;

std::unique_ptr<Game> Game::open(const std::filesystem::path& manifest, LoadErrors& errors,
                                 const SourceOverlay* overlay) {
    const std::size_t before = errors.size();
    std::unique_ptr<Game> game(new Game());
    // The game's folder is the real manifest's folder: a symlinked manifest plays as the one it names.
    std::error_code ec;
    std::filesystem::path real = std::filesystem::weakly_canonical(std::filesystem::absolute(manifest), ec);
    if (ec) real = std::filesystem::absolute(manifest).lexically_normal();
    game->files_ = std::make_unique<SourceFiles>(real.parent_path(), overlay);
    // The manifest holds the advertising service's key: its parse errors never quote it.
    const SourceFile* file = game->files_->load(real, errors, Excerpts::Hidden);
    if (!file) return nullptr;
    game->readManifest(*file, errors);

    SceneComposer composer(*game->files_, errors);
    std::map<std::string, std::string> sceneFiles; // name -> file, to find two scenes with one name
    for (std::size_t k = 0; k < game->scenePaths_.size(); ++k) {
        const std::filesystem::path& path = game->scenePaths_[k];
        const std::size_t errorsBefore = errors.size();
        std::unique_ptr<SceneModel> model = composer.compose(path);
        if (errors.cannotOpen(errorsBefore, game->files_->nameOf(path))) {
            const Json& named = file->json["scenes"][game->sceneListIndex_[k]];
            errors.add(file->name, fmt::format("scenes[{}]", game->sceneListIndex_[k]),
                       fmt::format("names \"{}\", which cannot be opened", named.get<std::string>()),
                       file->positionOf(&named));
        }
        if (!model) {
            game->scenes_.push_back(nullptr);
            game->sceneNames_.emplace_back();
            continue;
        }
        if (!model->name.empty()) {
            auto [it, fresh] = sceneFiles.emplace(model->name, model->file->name);
            if (!fresh)
                errors.add(model->file->name, "name",
                           fmt::format("scene name \"{}\" is also the name of {}", model->name, it->second),
                           model->file->positionOf(&model->file->json["name"]));
        }
        game->sceneNames_.push_back(model->name);
        game->scenes_.push_back(std::move(model));
    }
    // An asset name means one asset in the whole game.
    std::map<std::string, const AssetNode*> assets;
    for (const auto& scene : game->scenes_) {
        if (!scene) continue;
        for (const auto& a : scene->assets) {
            auto [it, fresh] = assets.emplace(a->name, a.get());
            if (!fresh && it->second->file != a->file)
                errors.add(a->file->name, "assets/" + a->name,
                           fmt::format("asset \"{}\" is also defined in {}; asset names are unique in a game",
                                       a->name, it->second->file->name),
                           a->file->positionOf(a->json));
        }
    }
    for (const auto& scene : game->scenes_)
        if (scene) SceneReader(*scene, nullptr, errors).run();
    if (errors.size() != before) return nullptr;
    return game;
}

void Game::readManifest(const SourceFile& file, LoadErrors& errors) {
    const Json& j = file.json;
    auto bad = [&](const Json& at, std::string where, std::string message) {
        errors.add(file.name, std::move(where), std::move(message), file.positionOf(&at));
    };
    if (!j.is_object())
        return bad(j, "", "a manifest holds one JSON object {\"name\": ..., \"scenes\": [...]}");
    for (const auto& [key, value] : j.items())
        if (key != "name" && key != "scenes" && key != "settings" && key != "ads")
            bad(value, key, "unknown key in a manifest (its keys: name, scenes, settings, ads)");
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty())
        bad(j.contains("name") ? j["name"] : j, "name", "a game needs a non-empty \"name\"");
    else if (!plainFileName(j["name"].get<std::string>()))
        bad(j["name"], "name",
            fmt::format("the name is a plain file name, since it names the progress file NAME.prefs: 1 to {} "
                        "bytes, no '/', '\\' or control characters, not starting with '.'",
                        kMaxNameBytes));
    else
        name_ = j["name"].get<std::string>();
    if (!j.contains("scenes") || !j["scenes"].is_array() || j["scenes"].empty()) {
        bad(j.contains("scenes") ? j["scenes"] : j, "scenes",
            "a game needs a non-empty list \"scenes\" of scene files (the first is the boot scene)");
    } else {
        for (std::size_t i = 0; i < j["scenes"].size(); ++i) {
            const Json& s = j["scenes"][i];
            const std::string where = fmt::format("scenes[{}]", i);
            if (!s.is_string()) {
                bad(s, where, "expected a scene file path relative to the manifest");
                continue;
            }
            std::string problem;
            std::filesystem::path scene;
            if (files_->locate(s.get<std::string>(), file.path.parent_path(), scene, problem)) {
                scenePaths_.push_back(std::move(scene));
                sceneListIndex_.push_back(i);
            } else
                bad(s, where, problem);
        }
    }
    if (j.contains("settings")) {
        const Json& s = j["settings"];
        if (!s.is_object()) return bad(s, "settings", "expected an object");
        for (const auto& [key, value] : s.items()) {
            const std::string where = "settings." + key;
            if (key == "fixedDeltaTime" || key == "frameTime") {
                if (!secondsInRange(value)) {
                    bad(value, where,
                        fmt::format("expected a number of seconds from {} to {}", kMinSeconds, kMaxSeconds));
                    continue;
                }
                (key == "frameTime" ? settings_.frameTime : settings_.world.fixedDeltaTime) =
                    value.get<float>();
            } else if (key == "maxFixedStepsPerFrame") {
                if (!integerInRange(value, 1, kMaxFixedSteps))
                    bad(value, where, fmt::format("expected an integer from 1 to {}", kMaxFixedSteps));
                else
                    settings_.world.maxFixedStepsPerFrame = static_cast<int>(value.get<std::uint64_t>());
            } else if (key == "screen") {
                if (!value.is_array() || value.size() != 2 ||
                    !integerInRange(value[0], 1, kMaxScreenPixels) ||
                    !integerInRange(value[1], 1, kMaxScreenPixels))
                    bad(value, where,
                        fmt::format("expected [width, height] in pixels, each from 1 to {}",
                                    kMaxScreenPixels));
                else
                    settings_.world.screenSize = {static_cast<int>(value[0].get<std::uint64_t>()),
                                                  static_cast<int>(value[1].get<std::uint64_t>())};
            } else if (key == "readingSpeed") {
                if (!value.is_number() || value.get<double>() <= 0.0 ||
                    value.get<double>() > ManifestLimits::kMaxReadingSpeed)
                    bad(value, where,
                        fmt::format("expected a number of characters a second, above 0 and at most {}",
                                    ManifestLimits::kMaxReadingSpeed));
                else
                    settings_.readingSpeed = value.get<float>();
            } else if (key == "seed") {
                if (!value.is_number_unsigned())
                    bad(value, where, "expected an integer from 0 to 18446744073709551615 (2^64 - 1)");
                else
                    settings_.world.seed = value.get<std::uint64_t>();
            } else {
                bad(value, where,
                    "unknown setting (settings: fixedDeltaTime, frameTime, maxFixedStepsPerFrame, "
                    "screen, seed, readingSpeed)");
            }
        }
    }
    if (j.contains("ads")) {
        const Json& a = j["ads"];
        if (!a.is_object()) return bad(a, "ads", "expected an object");
        for (const auto& [key, value] : a.items()) {
            std::string* slot = key == "sdkKey"                 ? &settings_.ads.sdkKey
                                : key == "interstitialAdUnitId" ? &settings_.ads.interstitialAdUnitId
                                : key == "rewardedAdUnitId"     ? &settings_.ads.rewardedAdUnitId
                                                                : nullptr;
            if (!slot)
                bad(value, "ads." + key,
                    "unknown ads setting (its keys: sdkKey, interstitialAdUnitId, rewardedAdUnitId)");
            else if (!value.is_string())
                bad(value, "ads." + key, "expected a string"); // the value itself is never shown
            else
                *slot = value.get<std::string>();
        }
    }
}

namespace {

// The list field `name` of `object`, or null when it has none.
template <class J>
J* listIn(J& object, const std::string& name) {
    const auto it = object.find(name);
    return it != object.end() && it->is_array() ? &*it : nullptr;
}

// Puts the translation into the text of every record of `groups` in `script` (a component's JSON) that
// `lookup` has one for, by the record's line id.
void translateTexts(Json& script, const TextGroups& groups, const Game::TextLookup& lookup) {
    Json* all = listIn(script, groups.field);
    if (!all) return;
    for (Json& group : *all) {
        if (!group.is_object()) continue;
        for (const TextList& list : groups.lists)
            if (Json* records = listIn(group, list.field))
                for (Json& record : *records) {
                    const auto id = record.is_object() ? record.find(list.lineId) : record.end();
                    if (id == record.end() || !id->is_string()) continue;
                    if (const std::string* text = lookup(id->get<std::string>())) record[list.text] = *text;
                }
    }
}

} // namespace

void Game::translate(const TextLookup& lookup) {
    for (const auto& scene : scenes_) {
        if (!scene) continue;
        for (const auto& node : scene->objects)
            for (ComponentNode& c : node->components) {
                const std::vector<const TextGroups*> texts = c.type->texts();
                const bool any = std::any_of(texts.begin(), texts.end(), [&](const TextGroups* g) {
                    return listIn(*c.json, g->field) != nullptr;
                });
                if (!any) continue;
                // The reader builds from `json`; positions for messages come from `authored`.
                if (!c.authored) c.authored = c.json;
                auto copy = std::make_unique<Json>(*c.json);
                for (const TextGroups* groups : texts)
                    translateTexts(*copy, *groups, lookup);
                c.json = copy.get();
                scene->expanded.push_back(std::move(copy));
            }
    }
}

void Game::attach(World& world) const {
    world.setSceneList(sceneNames_,
                       [this](World& w, int index, std::string& error) { return build(w, index, error); });
}

bool Game::build(World& world, int index, std::string& error) const {
    if (index < 0 || index >= static_cast<int>(scenes_.size()) || !scenes_[static_cast<std::size_t>(index)]) {
        error = fmt::format("no scene with build index {}", index);
        return false;
    }
    LoadErrors errors;
    if (SceneReader(*scenes_[static_cast<std::size_t>(index)], &world, errors).run()) return true;
    error = errors.empty() ? "the scene could not be built" : errors.list().front().text();
    return false;
}

void Game::inspect(int index, const std::function<void(const SceneModel&, const SceneReader&)>& look) const {
    World world(settings_.world);
    // The builder looks at the built scene and then refuses it, so the world discards the scene before any
    // of its scripts is created.
    world.setSceneList(sceneNames_, [&](World& w, int i, std::string& error) {
        LoadErrors errors;
        SceneReader reader(scene(i), &w, errors);
        if (reader.run()) look(scene(i), reader);
        error = "inspected";
        return false;
    });
    std::string ignored;
    world.loadSceneNow(index, ignored);
}

} // namespace casework

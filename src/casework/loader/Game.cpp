#include "casework/loader/Game.h"

#include "casework/loader/ManifestKeys.h"
#include "casework/loader/SceneComposer.h"
#include "casework/loader/SceneReader.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <map>

namespace casework {

// What open() carries from scene to scene. The errors of each scene's assets and values follow every
// scene's composition, as when every scene was composed before any was read.
struct Game::OpenState {
    SceneComposer composer;
    LoadErrors& errors;
    LoadErrors assetErrors, valueErrors;
    std::map<std::string, std::string> sceneFiles; // name -> file, to find two scenes with one name
    // An asset name means one asset in the whole game: name -> the path and name of the file that defines
    // it first (the file itself may be released by then).
    std::map<std::string, std::pair<std::filesystem::path, std::string>> assets;
};

Game::~Game() = default;

std::unique_ptr<Game> Game::open(const std::filesystem::path& manifest, LoadErrors& errors,
                                 const SourceOverlay* overlay) {
    return read(manifest, errors, overlay, nullptr);
}

std::unique_ptr<Game> Game::openEach(const std::filesystem::path& manifest, LoadErrors& errors,
                                     const SceneVisit& visit) {
    return read(manifest, errors, nullptr, &visit);
}

std::unique_ptr<Game> Game::read(const std::filesystem::path& manifest, LoadErrors& errors,
                                 const SourceOverlay* overlay, const SceneVisit* visit) {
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
    // A scene shown alone may name any other (a scene manager's next level): every name is read first,
    // each from its file's text without keeping it.
    for (const std::filesystem::path& path : game->scenePaths_)
        game->sceneNames_.push_back(visit ? game->files_->nameIn(path) : std::string());

    OpenState state{SceneComposer(*game->files_, errors), errors, {}, {}, {}, {}};
    for (std::size_t k = 0; k < game->scenePaths_.size(); ++k) {
        game->readScene(k, *file, state);
        if (!visit) continue;
        if (errors.size() == before && state.assetErrors.empty() && state.valueErrors.empty() &&
            game->scenes_[k])
            (*visit)(*game, static_cast<int>(k));
        game->scenes_[k].reset();
        game->files_->release(real);
    }
    for (const LoadErrors* later : {&state.assetErrors, &state.valueErrors})
        for (const LoadError& e : later->list())
            errors.add(e);
    if (errors.size() != before) return nullptr;
    return game;
}

void Game::readScene(std::size_t k, const SourceFile& manifest, OpenState& state) {
    LoadErrors& errors = state.errors;
    const std::filesystem::path& path = scenePaths_[k];
    const std::size_t errorsBefore = errors.size();
    std::unique_ptr<SceneModel> model = state.composer.compose(path);
    if (errors.cannotOpen(errorsBefore, files_->nameOf(path))) {
        const Json& named = manifest.json["scenes"][sceneListIndex_[k]];
        errors.add(manifest.name, fmt::format("scenes[{}]", sceneListIndex_[k]),
                   fmt::format("names \"{}\", which cannot be opened", named.get<std::string>()),
                   manifest.positionOf(&named));
    }
    sceneNames_[k] = model ? model->name : std::string();
    if (!model) {
        scenes_.push_back(nullptr);
        return;
    }
    if (!model->name.empty()) {
        auto [it, fresh] = state.sceneFiles.emplace(model->name, model->file->name);
        if (!fresh)
            errors.add(model->file->name, "name",
                       fmt::format("scene name \"{}\" is also the name of {}", model->name, it->second),
                       model->file->positionOf(&model->file->json["name"]));
    }
    for (const auto& a : model->assets) {
        auto [it, fresh] = state.assets.try_emplace(a->name, a->file->path, a->file->name);
        if (!fresh && it->second.first != a->file->path)
            state.assetErrors.add(
                a->file->name, "assets/" + a->name,
                fmt::format("asset \"{}\" is also defined in {}; asset names are unique in a game", a->name,
                            it->second.second),
                a->file->positionOf(a->json));
    }
    SceneReader(*model, nullptr, state.valueErrors).run();
    scenes_.push_back(std::move(model));
}

void Game::readManifest(const SourceFile& file, LoadErrors& errors) {
    const Json& j = file.json;
    auto bad = [&](const Json& at, std::string where, std::string message) {
        errors.add(file.name, std::move(where), std::move(message), file.positionOf(&at));
    };
    if (!j.is_object())
        return bad(j, "", "a manifest holds one JSON object {\"name\": ..., \"scenes\": [...]}");
    const std::vector<std::string> keys = ManifestKeys::topLevel();
    for (const auto& [key, value] : j.items())
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            bad(value, key, fmt::format("unknown key in a manifest (its keys: {})", fmt::join(keys, ", ")));
    auto member = [&](const char* key) { return j.contains(key) ? &j[key] : nullptr; };
    if (std::string problem = ManifestKeys::nameProblem(member("name")); !problem.empty())
        bad(j.contains("name") ? j["name"] : j, "name", std::move(problem));
    else
        name_ = j["name"].get<std::string>();
    if (std::string problem = ManifestKeys::scenesProblem(member("scenes")); !problem.empty())
        bad(j.contains("scenes") ? j["scenes"] : j, "scenes", std::move(problem));
    else
        readScenes(file, j["scenes"], errors);
    for (const ManifestGroup& group : ManifestKeys::groups()) {
        if (!j.contains(group.key)) continue;
        const Json& values = j[group.key];
        // A group that is no object stops the reading, as it always has: the groups after it are not read.
        if (!values.is_object()) return bad(values, group.key, "expected an object");
        for (const auto& [key, value] : values.items()) {
            const std::string where = group.key + "." + key;
            const auto s = std::find_if(group.settings.begin(), group.settings.end(),
                                        [&key = key](const ManifestSetting& m) { return m.key == key; });
            if (s == group.settings.end())
                bad(value, where, group.unknown);
            else if (!ManifestKeys::allows(s->schema, value))
                bad(value, where, s->expected); // the value itself is never shown: it may be a secret
            else
                s->store(value, settings_);
        }
    }
}

void Game::readScenes(const SourceFile& file, const Json& scenes, LoadErrors& errors) {
    auto bad = [&](const Json& at, std::string where, std::string message) {
        errors.add(file.name, std::move(where), std::move(message), file.positionOf(&at));
    };
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        const Json& s = scenes[i];
        const std::string where = fmt::format("scenes[{}]", i);
        if (!s.is_string()) {
            bad(s, where, ManifestKeys::kSceneEntry);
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
    // The error list is local, so the caller sees just its first entry; the fixed text covers a
    // reader that fails without giving a reason.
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
        // If the reader fails, `look` is not called. inspect() returns nothing, so a caller that
        // must know sets a flag inside `look`.
        if (reader.run()) look(scene(i), reader);
        error = "inspected";
        return false;
    });
    std::string ignored;
    // This load is expected to fail, because the builder above returns false even after a good
    // build.
    world.loadSceneNow(index, ignored);
}

} // namespace casework

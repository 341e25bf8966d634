/*
 * Builds a line-up from settings: sign images under one parent, a cell for each detainee under
 * another, and one more cell for the suspect, moved to a random place among them. The content is
 * checked before the first copy is made, so a failed check adds nothing to the scene. Clicks are
 * wired per cell: a detainee's reports a wrong pick and lets play go on, the suspect's reports the
 * win and ends the step.
 */
#include "casework/minigames/Identikit.h"

#include "casework/engine/core/ContentFault.h"
#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/core/World.h"
#include "casework/minigames/Authoring.h"

#include <fmt/format.h>

#include <string>

namespace casework {

CASEWORK_REGISTER(Identikit)

namespace {
// A copy keeps its template's local placement, so it is set back to the parent's origin, no
// rotation (a glm quaternion takes w first) and unit scale.
void resetPlacement(SceneObject& o) {
    o.setLocalPosition(glm::vec3(0.0f));
    o.setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    o.setLocalScale(glm::vec3(1.0f));
}

constexpr const char* kWon = "won";

// The item reported when detainee `d` of the settings is picked.
std::string wrongPick(std::size_t d) {
    // describe() and Generate() both build the text here, so a reported pick matches its declared
    // entry: d = 2 gives "wrong Detainees[2]".
    return fmt::format("wrong Detainees[{}]", d);
}

// Clicks the cell that shows the suspect (or, by a slip, another detainee's).
void solve(const Identikit& game, AutoPlayer& player) {
    const Sprite* suspect = game.IdentikitSettings ? game.IdentikitSettings->Sprite : nullptr;
    const SceneObject* lineUp = game.Detainees.get();
    std::vector<const SceneObject*> right, wrong;
    player.forEachLive([&](SceneObject& o) {
        const Cell* c = o.get<Cell>();
        if (!c || !c->Button || (lineUp && !o.isChildOf(lineUp))) return;
        (c->Image && c->Image->sprite == suspect ? right : wrong).push_back(&c->Button->object());
    });
    player.choose(right, wrong, AutoPlayer::Press::Click);
}

// An unset template returns at once because its fields are read next; button and image are both
// checked before returning, so one call logs both gaps.
bool cellTemplateUsable(const SceneScript& owner, const Ref<Cell>& templ, const std::string& field) {
    if (!requirePresent(owner, templ.isSet(), field)) return false;
    const bool button = requirePresent(owner, templ->Button.isSet(), field + ".Button");
    return requirePresent(owner, templ->Image.isSet(), field + ".Image") && button;
}
} // namespace

void Identikit::describe(TypeBuilder<Identikit>& t) {
    t.summary("Identikit: pick the suspect who matches the signs; the right one ends the step.");
    t.authored("Signs", &Identikit::Signs, "parent the sign images are made under")
        .authored("Detainees", &Identikit::Detainees,
                  "parent the suspect cells are made under; the line-up follows its children's order");
    t.authored("IdentikitSettings", &Identikit::IdentikitSettings, "the content of this identikit");
    t.operation("Generate", &Identikit::Generate);
    t.outcomes({kWon}).miniGame(PlayWay::PressButtons, solve);
    t.reachable([](const Identikit& game, std::vector<ReachableItem>& out) {
        if (!game.IdentikitSettings) return;
        for (std::size_t d = 0; d < game.IdentikitSettings->Detainees.size(); ++d)
            out.push_back({wrongPick(d), StoryItemKind::Outcome,
                           fmt::format("{} wrong pick: detainee {}", game.type().name, d)});
    });
}

bool Identikit::checkContent() const {
    bool ok = requirePresent(*this, Signs.present(), "Signs");
    ok = requirePresent(*this, Detainees.present(), "Detainees") && ok;
    // The lines below read the settings, so the check stops here without them; elsewhere `&& ok`
    // stands last so that a check still runs after an earlier failure.
    if (!requirePresent(*this, IdentikitSettings != nullptr, "IdentikitSettings")) return false;
    const auto& settings = *IdentikitSettings;
    ok = cellTemplateUsable(*this, settings.Prefab, "IdentikitSettings.Prefab") && ok;
    for (std::size_t i = 0; i < settings.Signs.size(); ++i)
        ok = requirePresent(*this, settings.Signs[i].Prefab.isSet(),
                            "IdentikitSettings.Signs[" + std::to_string(i) + "].Prefab") &&
             ok;
    for (std::size_t i = 0; i < settings.Detainees.size(); ++i)
        ok = cellTemplateUsable(*this, settings.Detainees[i].Prefab,
                                "IdentikitSettings.Detainees[" + std::to_string(i) + "].Prefab") &&
             ok;
    return ok;
}

Cell* Identikit::addCell(const Cell& templ, const Sprite* sprite) {
    Cell* cell = authoring::copyUnder(templ, *Detainees);
    resetPlacement(cell->object());
    if (cell->Image) cell->Image->sprite = sprite;
    return cell;
}

void Identikit::Generate() {
    if (!checkContent()) return;
    const auto& settings = *IdentikitSettings;
    for (const auto& sign : settings.Signs) {
        UiImage* image = authoring::copyUnder(*sign.Prefab, *Signs);
        resetPlacement(image->object());
        image->sprite = sign.Sprite;
    }
    Ref<Identikit> self(this);
    for (std::size_t d = 0; d < settings.Detainees.size(); ++d) {
        const auto& detainee = settings.Detainees[d];
        Ref<Cell> cell(addCell(*detainee.Prefab, detainee.Sprite));
        if (cell->Button)
            cell->Button->addListener([cell, self, d] {
                // Both Refs are tested before each use, as an earlier callback may have removed
                // the object.
                if (self) self->reached([d] { return wrongPick(d); });
                if (cell) cell->OnWrong.invoke();
            });
    }
    // The upper bound is exclusive: with four detainees k is 0, 1 or 2.
    const int k = random().range(0, static_cast<int>(settings.Detainees.size()) - 1);
    Ref<Cell> right(addCell(*settings.Prefab, settings.Sprite));
    if (right->Button)
        right->Button->addListener([right, self] {
            if (self) self->reached([] { return kWon; });
            if (right) right->OnCorrect.invoke();
            if (self) self->EndEvent();
        });
    // The new cell was made as the last child; moving it to k shifts the cells from there on back
    // by one. With detainees 0 to 3 as the only other children and k = 1, the order becomes 0,
    // suspect, 1, 2, 3.
    right->object().setSiblingIndex(k);
}

} // namespace casework

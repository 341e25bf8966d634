#include "casework/staging/ItemPoint.h"

#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/core/World.h"
#include "casework/progress/StatisticsEventSystem.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace casework {

CASEWORK_REGISTER(ItemPoint)

namespace {
// The sources that the ReCreate calls now running are copying: a copy's own item points rebuild while the
// copy is being made, so an item that holds a point filled with itself (directly or through other items)
// would copy itself without end.
std::vector<const SceneObject*>& sourcesBeingCopied() {
    static std::vector<const SceneObject*> sources;
    return sources;
}

/// Copies `source` under `point` unless the copy would contain a point that copies `source` again.
SceneObject* copyInto(SceneObject& point, const SceneObject& source, Log& log) {
    std::vector<const SceneObject*>& copying = sourcesBeingCopied();
    if (point.isChildOf(&source) || std::find(copying.begin(), copying.end(), &source) != copying.end()) {
        log.error(fmt::format("ItemPoint on \"{}\": the item \"{}\" contains an item point that copies it "
                              "again; the point stays empty",
                              point.path(), source.name()));
        return nullptr;
    }
    copying.push_back(&source);
    SceneObject& copy = point.world().instantiate(source, &point);
    copying.pop_back();
    return &copy;
}
} // namespace

void ItemPoint::describe(TypeBuilder<ItemPoint>& t) {
    t.summary("Fills its place with its own item or with the item carried over from an earlier scene.");
    t.authored("TypeGineric", &ItemPoint::TypeGineric,
               "which item fills the point: its own (My) or the one carried from an earlier scene (SaveItem)")
        .authored("Item", &ItemPoint::Item, "the point's own item (for My)");
    t.operation("ReCreate", &ItemPoint::ReCreate);
}

void ItemPoint::ReCreate() {
    SceneObject& point = object();
    for (const auto& child : point.children())
        world().destroy(*child);
    switch (TypeGineric) {
    case Type::My: {
        if (!itemGuard_.check(Item, *this, "Item")) return;
        const SceneObject& source = Item->object();
        SceneObject* copy = copyInto(point, source, log());
        if (!copy) return;
        copy->setLocalPosition(source.position());
        copy->setLocalRotation(source.rotation());
        copy->setLocalScale(source.localScale());
        return;
    }
    case Type::SaveItem: {
        const Ref<casework::Item>& carried = StatisticsEventSystem::Item;
        if (!carried.present()) return;
        SceneObject* copy = copyInto(point, carried->object(), log());
        if (!copy) return;
        copy->setLocalPosition(glm::vec3(0.0f));
        copy->setLocalScale(glm::vec3(1.0f));
        return;
    }
    }
}

} // namespace casework

/*
 * Rebuilds the content of one place: destroys the children of the point, then instantiates a
 * single copy under it, of the authored item or the carried one as TypeGineric says.
 */
#include "staging/ItemPoint.h"

#include "platform/TypeBuilder.h"
#include "platform/World.h"
#include "progress/StatisticsEventSystem.h"

namespace casework {

CASEWORK_REGISTER(ItemPoint)

void ItemPoint::describe(TypeBuilder<ItemPoint>& t) {
    t.summary("Fills its place with its own item or with the item carried over from an earlier scene.");
    t.authored("TypeGineric", &ItemPoint::TypeGineric).authored("Item", &ItemPoint::Item);
    t.operation("ReCreate", &ItemPoint::ReCreate);
}

void ItemPoint::ReCreate() {
    SceneObject& point = object();
    for (const auto& child : point.children())
        world().destroy(*child);
    switch (TypeGineric) {
    case Type::My: {
        // The old children have already been passed to destroy, so a missing Item leaves nothing
        // in their stead.
        if (!itemGuard_.check(Item, *this, "Item")) return;
        const SceneObject& source = Item->object();
        SceneObject& copy = world().instantiate(source, &point);
        copy.setLocalPosition(source.position());
        copy.setLocalRotation(source.rotation());
        copy.setLocalScale(source.localScale());
        return;
    }
    case Type::SaveItem: {
        const Ref<casework::Item>& carried = StatisticsEventSystem::Item;
        // Carrying nothing is an ordinary state, so unlike a missing authored Item it is not
        // logged.
        if (!carried.present()) return;
        SceneObject& copy = world().instantiate(carried->object(), &point);
        // Position and scale are reset; the rotation stays as instantiate left it.
        copy.setLocalPosition(glm::vec3(0.0f));
        copy.setLocalScale(glm::vec3(1.0f));
        return;
    }
    }
}

} // namespace casework

/*
 * Exposes an item's identity, icon and callback lists to content, and moves the objects below the
 * item to another layer by walking its child tree one level at a time.
 */
#include "casework/progress/Item.h"

#include "casework/engine/core/TypeBuilder.h"

namespace casework {

CASEWORK_REGISTER(Item)

void Item::describe(TypeBuilder<Item>& t) {
    t.summary("A choosable object with an id, an icon and right/wrong callback lists.");
    t.authored("id", &Item::id, "the item's identity, compared with the id an evidence pick needs")
        .authored("sprite", &Item::sprite, "the item's icon");
    t.authored("OnCorrect", &Item::OnCorrect, "called by an evidence pick when this item is the needed one")
        .authored("OnWrong", &Item::OnWrong, "called by an evidence pick when it is not");
    t.operation("SetLayer", &Item::SetLayer);
}

// Goes one level down only, and no parent may be null. Parents without children add nothing, so a
// level of leaves returns the empty list that ends the walk in SetLayer.
std::vector<SceneObject*> Item::GetChilds(const std::vector<SceneObject*>& parents) {
    std::vector<SceneObject*> children;
    for (SceneObject* p : parents)
        for (const auto& c : p->children())
            children.push_back(c.get());
    return children;
}

// The walk starts at the children, so the item's own object keeps its layer.
void Item::SetLayer(int index) {
    // Level by level: the list is replaced by the next level down until a level is empty.
    for (std::vector<SceneObject*> level = GetChilds({&object()}); !level.empty(); level = GetChilds(level))
        for (SceneObject* node : level)
            node->setLayer(index);
}

} // namespace casework

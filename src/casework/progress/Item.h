#pragma once
// Item: an object the player can choose or pick. It carries an id, an icon and two callback lists, and can
// move its whole subtree to a render layer. The evidence pick reads its id and lists; the statistics
// holder carries the chosen one from scene to scene.

#include "casework/engine/core/Asset.h"
#include "casework/engine/core/CallbackList.h"
#include "casework/engine/core/SceneScript.h"

#include <string>
#include <vector>

namespace casework {

class Item : public SceneScript {
    CASEWORK_TYPE(Item, SceneScript)

public:
    std::string id;                 ///< the item's identity, compared exactly
    const Sprite* sprite = nullptr; ///< the icon shown by IconLoader
    CallbackList OnCorrect;         ///< invoked by the evidence pick when this is the needed item
    CallbackList OnWrong;           ///< invoked by the evidence pick when it is not

    /// Puts every node below the item's own node, at every depth, on render layer `index`; the item's own
    /// node keeps its layer.
    void SetLayer(int index);
    /// The direct children of each node of `parents`: the nodes in list order, each one's children in
    /// sibling order.
    static std::vector<SceneObject*> GetChilds(const std::vector<SceneObject*>& parents);

    static void describe(TypeBuilder<Item>& t);
};

} // namespace casework

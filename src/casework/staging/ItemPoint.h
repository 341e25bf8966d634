#pragma once
// ItemPoint: fills a place in the scene with an item: its own authored one (My), or the item that the
// player carried over from an earlier scene (SaveItem, the carried item of the statistics holder). The
// content is rebuilt when the point is created and on every ReCreate.

#include "casework/engine/core/Ref.h"
#include "casework/engine/core/SceneScript.h"
#include "casework/progress/Item.h"
#include "casework/scenario/RequiredReference.h"

namespace casework {

class ItemPoint : public SceneScript {
    CASEWORK_TYPE(ItemPoint, SceneScript)

public:
    /// Where the point's item comes from.
    enum class Type {
        My = 0,       ///< the point's own authored Item
        SaveItem = 1, ///< the carried item
    };

    Type TypeGineric = Type::My; ///< authored
    /// Authored, usually a template; required for My. Its world placement becomes the copy's placement
    /// relative to the point.
    Ref<casework::Item> Item;

    /// Destroys every child of the point's node (at the end of the frame), then puts a copy of the item
    /// under it: for My a copy of Item with Item's world position and rotation and its local scale as its
    /// local values; for SaveItem a copy of the carried item at local position zero and scale one (its
    /// rotation as copied), or nothing when no live item is carried. An item that would copy itself
    /// without end (the point lies inside it, or a point inside its copy fills itself with it again) is
    /// not copied: an error line, and the point stays empty.
    void ReCreate();

    static void describe(TypeBuilder<ItemPoint>& t);

protected:
    void onCreate() override { ReCreate(); }

private:
    RequiredReference itemGuard_;
};

} // namespace casework

CASEWORK_ENUM(casework::ItemPoint::Type, {"My", casework::ItemPoint::Type::My},
              {"SaveItem", casework::ItemPoint::Type::SaveItem})

/*
 * Takes the sprite of the item in the static StatisticsEventSystem::Item once, at creation;
 * nothing here follows a later change of item.
 */
#include "casework/staging/IconLoader.h"

#include "casework/engine/core/TypeBuilder.h"
#include "casework/progress/Item.h"
#include "casework/progress/StatisticsEventSystem.h"

namespace casework {

CASEWORK_REGISTER(IconLoader)

void IconLoader::describe(TypeBuilder<IconLoader>& t) {
    t.summary("Shows the carried item's icon in a UI image.");
    t.authored("Image", &IconLoader::Image, "the image that shows the carried item's icon");
}

void IconLoader::onCreate() {
    const Ref<Item>& carried = StatisticsEventSystem::Item;
    // isSet, not present(): an item whose object is destroyed must still pass.
    if (!carried.isSet()) return; // nothing carried: leave the image alone
    if (!imageGuard_.check(Image, *this, "Image")) return;
    Image->sprite = carried->sprite;
}

} // namespace casework

#pragma once
// IdentikitSettings: the content of one identikit: the right suspect (sprite and cell template), the signs
// row and the wrong suspects, each with the sprite to show and the template that shows it.

#include "casework/engine/core/Asset.h"
#include "casework/engine/core/Ref.h"
#include "casework/engine/ui/UiImage.h"
#include "casework/minigames/Cell.h"

#include <vector>

namespace casework {

template <class R>
class RecordBuilder;

class IdentikitSettings : public DataAsset {
    CASEWORK_TYPE(IdentikitSettings, DataAsset)

public:
    /// One feature of the wanted person, shown in the signs row.
    struct Sign {
        const casework::Sprite* Sprite = nullptr; ///< picture of the feature
        Ref<UiImage> Prefab;                      ///< template that shows it
        static void describe(RecordBuilder<Sign>& r);
    };
    /// One wrong suspect of the line-up.
    struct Detainee {
        const casework::Sprite* Sprite = nullptr; ///< picture of the suspect
        Ref<Cell> Prefab;                         ///< cell template that shows it
        static void describe(RecordBuilder<Detainee>& r);
    };

    const casework::Sprite* Sprite = nullptr; ///< picture of the right suspect
    Ref<Cell> Prefab;                         ///< cell template of the right suspect
    std::vector<Sign> Signs;                  ///< the signs row, in display order
    std::vector<Detainee> Detainees;          ///< the wrong suspects, in display order

    static void describe(TypeBuilder<IdentikitSettings>& t);
};

} // namespace casework

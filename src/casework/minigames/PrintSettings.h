#pragma once
// PrintSettings: one fingerprint in two versions, the intact one shown in a frame and the defective one
// shown in the main frame of the fingerprint comparison.

#include "casework/engine/core/Asset.h"

namespace casework {

class PrintSettings : public DataAsset {
    CASEWORK_TYPE(PrintSettings, DataAsset)

public:
    const Sprite* Normal = nullptr; ///< the intact print
    const Sprite* Defect = nullptr; ///< the same print with a defect

    static void describe(TypeBuilder<PrintSettings>& t);
};

} // namespace casework

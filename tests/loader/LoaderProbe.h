#pragma once
// A script with one field of every kind the loader must fill, registered only in the loader tests.

#include "casework/engine/core/CallbackList.h"
#include "casework/engine/core/SceneScript.h"
#include "casework/engine/math/Curve.h"
#include "casework/engine/media/AudioPlayer.h"
#include "casework/engine/ui/UiText.h"

#include <optional>
#include <string>
#include <vector>

namespace casework::test {

class LoaderProbe : public SceneScript {
    CASEWORK_TYPE(LoaderProbe, SceneScript)

public:
    struct Entry {
        std::string id;
        Ref<SceneObject> target;
        CallbackList onStart;
        static void describe(RecordBuilder<Entry>& r);
    };
    int count = 7;
    float speed = 1.5f;
    std::optional<std::string> next = std::string("initial");
    Ref<SceneObject> other;
    Ref<UiText> label;
    const AudioClip* clip = nullptr;
    Curve curve;
    std::vector<Entry> entries;
    CallbackList onDone;
    int seen = 0; ///< runtime
    void Add(int n) { seen += n; }
    static void describe(TypeBuilder<LoaderProbe>& t);
};

} // namespace casework::test

#pragma once
// UiButton: a clickable widget. A click calls the authored `onClick` list first, then the listeners that
// code added, in the order they were added. `removeAllListeners` removes only the code-added ones.

#include "casework/engine/core/CallbackList.h"
#include "casework/engine/core/Component.h"

#include <functional>
#include <vector>

namespace casework {

class UiButton : public Component {
    CASEWORK_TYPE(UiButton, Component)

public:
    CallbackList onClick;     ///< authored listeners
    bool interactable = true; ///< false: clicks are ignored

    void addListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void removeAllListeners() { listeners_.clear(); }
    std::size_t listenerCount() const { return listeners_.size(); }
    /// Runs the click (the engine calls it for a dispatched click; tests may call it directly).
    void click();
    void dropReferences() override { listeners_.clear(); }
    static void describe(TypeBuilder<UiButton>& t);

private:
    std::vector<std::function<void()>> listeners_;
};

} // namespace casework

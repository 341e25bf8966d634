#pragma once
// UiText: a text on the UI. It renders rich-text colour tags ("<color=#ffffff00>hidden</color>").
// The text is kept in UTF-16, so lengths and cuts are counted in 16-bit units; setting a different text
// is reported to the world's observer (the player's trace shows every change).

#include "casework/engine/core/Component.h"

#include <string>
#include <string_view>

namespace casework {

class UiText : public Component {
    CASEWORK_TYPE(UiText, Component)

public:
    const std::u16string& text() const { return text_; }
    /// The text as UTF-8 (a lone surrogate shows as U+FFFD).
    std::string textUtf8() const;
    void setText(std::u16string text);
    void setText(std::string_view utf8);
    static void describe(TypeBuilder<UiText>& t);

private:
    std::u16string text_;
};

} // namespace casework

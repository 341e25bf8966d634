#pragma once
// UiText: a text on the UI. It renders rich-text colour tags ("<color=#ffffff00>hidden</color>").
// The text is kept in UTF-16, so lengths and cuts are counted in 16-bit units; setting a different text
// is reported to the world's observer (the player's trace shows every change).

#include "casework/engine/core/Component.h"

#include <cstdint>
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
    /// Writes `units` over the text from unit `pos` on, keeping its length (a range past the end is cut
    /// short); reported like setText when it changes something. Costs the units written, not the text, so
    /// a text revealed a unit at a time is edited in place.
    void overwrite(std::size_t pos, std::u16string_view units);
    /// Counts the changes of the text: a writer that edits in place sees whether anyone else wrote since.
    std::uint64_t version() const { return version_; }
    static void describe(TypeBuilder<UiText>& t);

private:
    void changed();

    std::u16string text_;
    std::uint64_t version_ = 0;
};

} // namespace casework

/*
 * Both setText overloads and overwrite() return early when the text would stay the same; otherwise
 * they end in changed(), so version_ and the observer follow real changes, not calls.
 */
#include "casework/engine/ui/UiText.h"

#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/core/World.h"
#include "casework/engine/core/WorldObserver.h"
#include "casework/engine/math/Utf.h"

#include <algorithm>

namespace casework {

CASEWORK_REGISTER(UiText)

void UiText::describe(TypeBuilder<UiText>& t) {
    t.summary("A text on the UI; renders rich-text colour tags.");
    t.authored("text", &UiText::text_, "the text shown; colour tags (<color=#rrggbbaa>) are rendered");
}

std::string UiText::textUtf8() const {
    return utf16ToUtf8(text_);
}

void UiText::setText(std::u16string text) {
    if (text == text_) return;
    text_ = std::move(text);
    changed();
}

void UiText::overwrite(std::size_t pos, std::u16string_view units) {
    if (pos >= text_.size()) return;
    // The cut keeps the length fixed: at pos 3 of a 5-unit text, 4 units become 2. The check above
    // keeps this subtraction from wrapping.
    units = units.substr(0, text_.size() - pos);
    if (std::u16string_view(text_).substr(pos, units.size()) == units) return;
    std::copy(units.begin(), units.end(), text_.begin() + static_cast<std::ptrdiff_t>(pos));
    changed();
}

void UiText::changed() {
    // Raised before the observer is called, so version() is already new there.
    ++version_;
    if (WorldObserver* o = world().observer()) o->textChanged(*this);
}

void UiText::setText(std::string_view utf8) {
    setText(utf8ToUtf16(utf8));
}

} // namespace casework

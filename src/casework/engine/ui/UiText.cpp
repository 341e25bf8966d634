#include "casework/engine/ui/UiText.h"

#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/core/World.h"
#include "casework/engine/core/WorldObserver.h"
#include "casework/engine/math/Utf.h"

namespace casework {

CASEWORK_REGISTER(UiText)

void UiText::describe(TypeBuilder<UiText>& t) {
    t.summary("A text on the UI; renders rich-text colour tags.");
    t.authored("text", &UiText::text_);
}

std::string UiText::textUtf8() const {
    return utf16ToUtf8(text_);
}

void UiText::setText(std::u16string text) {
    if (text == text_) return;
    text_ = std::move(text);
    if (WorldObserver* o = world().observer()) o->textChanged(*this);
}

void UiText::setText(std::string_view utf8) {
    setText(utf8ToUtf16(utf8));
}

} // namespace casework

// Lint rules about players who cannot tap small targets, read faint text or read fast: answer buttons big
// enough for a finger, coloured text that stands out from its panel, and speeches shown long enough to be
// read at the speed the game's manifest sets. The first two limits are the platforms' own guides, taken
// relative to the game's canvas so that they hold at any resolution.
#include "casework/dialogue/AnswerButton.h"
#include "casework/dialogue/DialogManager.h"
#include "casework/engine/core/Asset.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/math/Utf.h"
#include "casework/engine/ui/UiImage.h"
#include "casework/engine/ui/UiRect.h"
#include "casework/lint/LintRules.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <regex>

namespace casework {
namespace {

// The smallest comfortable touch target: 44 points on a phone 375 points wide, as a share of the shorter
// side of the canvas the button is shown on.
constexpr float kMinTouchShare = 44.0f / 375.0f;
// The least contrast between text and its background that reads for most players (WCAG level AA, body
// text).
constexpr double kMinContrast = 4.5;

// The shorter side of the topmost UI node above `object` (itself included): the canvas.
std::optional<float> canvasSide(const SceneObject* object) {
    std::optional<float> side;
    for (; object; object = object->parent())
        if (const UiRect* rect = object->get<UiRect>()) side = std::min(rect->size.x, rect->size.y);
    return side;
}

// The colour of the nearest image at or above `object`: the panel a text is drawn on.
std::optional<Color> panelOf(const SceneObject* object) {
    for (; object; object = object->parent())
        if (const UiImage* image = object->get<UiImage>()) return image->color;
    return std::nullopt;
}

double luminance(const Color& c) {
    auto linear = [](float v) {
        const double s = std::clamp(static_cast<double>(v), 0.0, 1.0);
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrast(const Color& a, const Color& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::string hex(const Color& c) {
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return fmt::format("#{:02x}{:02x}{:02x}", byte(c.r), byte(c.g), byte(c.b));
}

// The first colour tag of `text` that reads badly on `panel`, blended over it by its alpha (a fully
// transparent one is text not typed yet, not shown). Empty when every tag reads.
std::string faintColour(const std::u16string& text, const Color& panel, double& ratio) {
    static const std::regex tag("<color=#([0-9a-fA-F]{6})([0-9a-fA-F]{2})?>");
    const std::string utf8 = utf16ToUtf8(text);
    for (auto it = std::sregex_iterator(utf8.begin(), utf8.end(), tag); it != std::sregex_iterator(); ++it) {
        const std::string rgb = (*it)[1], alpha = (*it)[2].matched ? (*it)[2].str() : "ff";
        auto channel = [&](std::size_t at) {
            return static_cast<float>(std::stoi(rgb.substr(at, 2), nullptr, 16)) / 255.0f;
        };
        const float a = static_cast<float>(std::stoi(alpha, nullptr, 16)) / 255.0f;
        if (a == 0.0f) continue;
        const Color shown{channel(0) * a + panel.r * (1 - a), channel(2) * a + panel.g * (1 - a),
                          channel(4) * a + panel.b * (1 - a), 1.0f};
        ratio = contrast(shown, panel);
        if (ratio < kMinContrast) return "#" + rgb + ((*it)[2].matched ? alpha : "");
    }
    return {};
}

void checkContrast(const std::u16string& text, const SceneObject* drawnOn, const std::string& field,
                   const std::string& what, ComponentCheck& check) {
    const std::optional<Color> panel = panelOf(drawnOn);
    if (!panel) return;
    double ratio = 0;
    const std::string faint = faintColour(text, *panel, ratio);
    if (faint.empty()) return;
    check.report(
        "CW802", field,
        fmt::format("{} is coloured {} on a panel of {}: a contrast of {:.1f}:1, under the {}:1 text "
                    "needs to be read",
                    what, faint, hex(*panel), ratio, kMinContrast),
        "use a darker or lighter colour, or leave the tag out (the text then takes the panel's ink)");
}

void checkButtons(const DialogManager::Dialog& d, std::size_t at, ComponentCheck& check) {
    const std::optional<float> side = canvasSide(d.AnswerPanel.get());
    for (std::size_t k = 0; k < d.Answers.size(); ++k) {
        const AnswerButton* button = d.Answers[k].Prefab.get();
        const UiRect* rect = button ? button->object().get<UiRect>() : nullptr;
        if (!rect || !side) continue;
        const glm::vec3 scale = button->object().localScale();
        const float w = rect->size.x * std::abs(scale.x), h = rect->size.y * std::abs(scale.y);
        const float least = *side * kMinTouchShare;
        if (std::min(w, h) >= least) continue;
        check.report("CW801", fmt::format("Dialogs[{}].Answers[{}].Prefab", at, k),
                     fmt::format("answer {} of dialogue \"{}\" is a button of {:g} x {:g}, smaller than the "
                                 "{:.0f} x {:.0f} a finger needs on this canvas ({:g} on its shorter side)",
                                 k, d.id, w, h, least, least, *side),
                     fmt::format("make the button template at least {:.0f} high and wide", std::ceil(least)));
    }
}

// The characters a player reads: the text without its colour tags.
std::size_t readCharacters(const std::u16string& text) {
    static const std::regex tag("<color=#[0-9a-fA-F]{6}(?:[0-9a-fA-F]{2})?>|</color>");
    const std::string plain = std::regex_replace(utf16ToUtf8(text), tag, "");
    return static_cast<std::size_t>(std::count_if(plain.begin(), plain.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80; // a code point's first byte
    }));
}

// How long speech `s` of `d` stays on screen: it moves on once typed out (Speed) and once its end delay,
// which a playing voice holds, has passed; its text stays until the next speech starts typing. The last
// speech stays while the answers are offered when the dialogue keeps its box (HideВialogue false): no limit.
std::optional<float> timeOnScreen(const DialogManager::Dialog& d, std::size_t s) {
    const DialogManager::Speech& speech = d.Speechs[s];
    const float voice = speech.AudioClip ? speech.AudioClip->length : 0.0f;
    float shown = std::max(speech.Speed, voice + speech.EndDelay);
    if (s + 1 < d.Speechs.size()) return shown + d.Speechs[s + 1].StartDelay;
    if (!d.Answers.empty() && !d.HideВialogue) return std::nullopt;
    return shown;
}

void checkReadingTime(const DialogManager::Dialog& d, std::size_t at, float speed, ComponentCheck& check) {
    for (std::size_t s = 0; s < d.Speechs.size(); ++s) {
        const std::optional<float> shown = timeOnScreen(d, s);
        const std::size_t characters = readCharacters(d.Speechs[s].Text);
        const float needed = static_cast<float>(characters) / speed;
        if (!shown || *shown + 1e-4f >= needed) continue;
        check.report("CW803", fmt::format("Dialogs[{}].Speechs[{}].Speed", at, s),
                     fmt::format("speech {} of dialogue \"{}\" is on screen {:.2f} s, but its {} characters "
                                 "take {:.2f} s to read at the game's {:g} a second",
                                 s, d.id, *shown, characters, needed, speed),
                     fmt::format("keep it {:.2f} s longer (Speed or EndDelay)", needed - *shown));
    }
}

void check(const DialogManager& m, ComponentCheck& check) {
    for (std::size_t at = 0; at < m.Dialogs.size(); ++at) {
        const DialogManager::Dialog& d = m.Dialogs[at];
        checkButtons(d, at, check);
        if (check.readingSpeed() > 0) checkReadingTime(d, at, check.readingSpeed(), check);
        const auto executor = std::find_if(m.Executors.begin(), m.Executors.end(),
                                           [&](const auto& e) { return e.id == d.ExecutorId; });
        const SceneObject* box =
            executor == m.Executors.end() || !executor->Text ? nullptr : &executor->Text->object();
        for (std::size_t s = 0; s < d.Speechs.size() && box; ++s)
            checkContrast(d.Speechs[s].Text, box, fmt::format("Dialogs[{}].Speechs[{}].Text", at, s),
                          fmt::format("speech {} of dialogue \"{}\"", s, d.id), check);
        for (std::size_t k = 0; k < d.Answers.size(); ++k)
            if (const AnswerButton* button = d.Answers[k].Prefab.get())
                checkContrast(utf8ToUtf16(d.Answers[k].Text), &button->object(),
                              fmt::format("Dialogs[{}].Answers[{}].Text", at, k),
                              fmt::format("answer {} of dialogue \"{}\"", k, d.id), check);
    }
}

const StaticRegistration registered([] {
    LintRules::code({"CW801", "small-touch-target", "an answer button smaller than a finger can hit surely"});
    LintRules::code({"CW802", "low-contrast", "a text colour that does not stand out from its panel"});
    LintRules::code({"CW803", "reading-time",
                     "a speech on screen for less time than reading it takes at the game's speed"});
    LintRules::on<DialogManager>(check);
});

} // namespace
} // namespace casework

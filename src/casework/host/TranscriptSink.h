#pragma once
// TranscriptSink: where simulated outside services (advertising, social and analytics SDKs) report what
// they did, so that a headless host can show it next to the log. The player installs one with
// `world.setService<TranscriptSink>(...)`; without a host it is absent, so callers test for null:
//
//   if (auto* t = world.service<TranscriptSink>()) t->record("ads", "show rewarded");
//
// Lines are stamped by the sink with the frame and the clocks; callers pass only what happened.

#include "casework/engine/core/Reflection.h"

#include <string_view>

namespace casework {

class TranscriptSink {
public:
    virtual ~TranscriptSink() = default;
    /// One transcript line of kind `kind` (a short lower-case word such as "ads" or "social") with its
    /// text, exactly as given (no newline). Never secret settings (keys, ad unit ids).
    virtual void record(std::string_view kind, std::string_view text) = 0;
    /// A mobile analytics event: `name` with its parameters as one compact JSON object. It is shown as an
    /// "analytics" line ("level_start {...}") and, when the host keeps an analytics file, appended there.
    virtual void analytics(std::string_view name, std::string_view paramsJson) = 0;
    /// A structured record (a state dump): shown as "kind: {compact JSON}" in text, as a "data" member in
    /// JSON lines.
    virtual void recordJson(std::string_view kind, const Json& data) = 0;
};

} // namespace casework

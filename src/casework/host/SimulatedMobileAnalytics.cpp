/*
 * Encodes an event's parameters once, so the kept record and the trace carry the same text.
 */
#include "casework/host/SimulatedMobileAnalytics.h"

namespace casework {

void SimulatedMobileAnalytics::reportEvent(const std::string& name, const AnalyticsParams& params) {
    Reported event{name, toJson(params)};
    events_.push_back(event);
    if (trace_) trace_(event.name, event.json);
}

} // namespace casework

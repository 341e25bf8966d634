#pragma once
// SimulatedMobileAnalytics: the mobile analytics service of tests and of the player. It keeps every
// reported event and passes it, encoded, to its trace (the player shows it in the transcript and appends
// it to the analytics file).

#include "casework/engine/services/MobileAnalytics.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace casework {

class SimulatedMobileAnalytics : public MobileAnalytics {
public:
    struct Reported {
        std::string name;
        std::string json; ///< the parameters as encoded by toJson
    };
    using Trace = std::function<void(std::string_view name, std::string_view json)>;

    void reportEvent(const std::string& name, const AnalyticsParams& params) override;

    /// Receives every event with its encoded parameters.
    void setTrace(Trace trace) { trace_ = std::move(trace); }
    const std::vector<Reported>& events() const { return events_; }

private:
    std::vector<Reported> events_;
    Trace trace_;
};

} // namespace casework

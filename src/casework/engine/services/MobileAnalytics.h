#pragma once
// MobileAnalytics: the game's view of a mobile analytics service that receives named events with their
// parameters as one JSON object. Installed by the host with `world.setService<MobileAnalytics>(...)`; tests
// and the player use SimulatedMobileAnalytics.h.

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace casework {

/// One parameter value: an integer, or a text that may be absent (sent as JSON null).
using AnalyticsValue = std::variant<int, std::optional<std::string>>;
/// Parameters in the order in which they were added; that order is kept in the JSON object.
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;

class MobileAnalytics {
public:
    virtual ~MobileAnalytics() = default;

    /// Reports `name` with `params`; an implementation encodes them with `toJson`.
    virtual void reportEvent(const std::string& name, const AnalyticsParams& params) = 0;

    /// The compact JSON object of `params`: members in the given order, no blanks, keys and texts as JSON
    /// strings (escaped; bytes other than ASCII control characters, '"' and '\' pass through unchanged),
    /// integers in decimal, an absent text as null. Example: {"level_number":3,"level_name":null}.
    static std::string toJson(const AnalyticsParams& params);

protected:
    MobileAnalytics() = default;
    MobileAnalytics(const MobileAnalytics&) = delete;
    MobileAnalytics& operator=(const MobileAnalytics&) = delete;
};

} // namespace casework

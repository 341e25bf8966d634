// The timeline parser from bytes: a file of any bytes gives a parsed timeline or one "file:line: message"
// per problem, never a crash or an undefined conversion; what it accepts stays inside the frame range.
#include "tool/Timeline.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using casework::Timeline;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The frame time comes from the manifest (0.001 to 1 s): the first byte picks one, the rest is the file.
    const double frameTimes[] = {0.02, 0.001, 1.0, 1.0 / 60.0};
    const double frameTime = size ? frameTimes[data[0] % 4] : 0.02;
    Timeline timeline;
    std::vector<std::string> errors;
    const bool ok = timeline.parse(text, "fuzz.timeline", frameTime, errors);
    if (ok != errors.empty()) __builtin_trap();
    for (const auto& e : timeline.entries())
        if (e.frame < 1 || e.frame > Timeline::kMaxFrame) __builtin_trap();
    // Each line again, as a host that takes input live reads it.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        casework::TimelineEntry entry;
        (void)Timeline::parseAction(std::string_view(text).substr(start, end - start), 1, entry);
        start = end + 1;
    }
    return 0;
}

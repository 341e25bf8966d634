#include "tool/DeltaDebug.h"

#include <algorithm>
#include <set>

namespace casework {
namespace {

// The part [from, to) of `lines`, or everything but it.
std::vector<std::string> part(const std::vector<std::string>& lines, std::size_t from, std::size_t to,
                              bool complement) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if ((i >= from && i < to) != complement) out.push_back(lines[i]);
    return out;
}

} // namespace

std::vector<std::string> deltaDebug(std::vector<std::string> input, const StillFails& fails) {
    std::set<std::vector<std::string>> asked; // a candidate met again (after a shrink) is not replayed
    auto tryOne = [&](const std::vector<std::string>& candidate) {
        return asked.insert(candidate).second && fails(candidate);
    };
    if (input.empty() || tryOne({})) return {};
    std::size_t chunks = 2;
    while (input.size() >= 2) {
        chunks = std::min(chunks, input.size());
        const std::size_t size = input.size();
        bool shrunk = false;
        // A chunk alone, then everything but a chunk (the complements also cover chunks == 2).
        for (const bool complement : {false, true}) {
            for (std::size_t c = 0; c < chunks && !shrunk; ++c) {
                std::vector<std::string> candidate =
                    part(input, c * size / chunks, (c + 1) * size / chunks, complement);
                if (!tryOne(candidate)) continue;
                input = std::move(candidate);
                chunks = complement ? std::max<std::size_t>(chunks - 1, 2) : 2;
                shrunk = true;
            }
            if (shrunk) break;
        }
        if (shrunk) continue;
        if (chunks >= size) break; // single lines tried: 1-minimal
        chunks = std::min(chunks * 2, size);
    }
    return input;
}

} // namespace casework

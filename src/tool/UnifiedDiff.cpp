#include "tool/UnifiedDiff.h"

#include <fmt/format.h>

#include <algorithm>

namespace casework {
namespace {

struct Op {
    char kind;        // ' ', '-', '+'
    std::size_t a, b; // line indexes in expected and actual (the next ones, for '+' / '-')
};

// Edit script by longest common subsequence over the differing middle; the middle is bounded so that a
// completely different transcript costs a plain "all removed, all added" instead of a huge table.
std::vector<Op> editScript(const std::vector<std::string>& x, const std::vector<std::string>& y) {
    std::size_t pre = 0;
    while (pre < x.size() && pre < y.size() && x[pre] == y[pre])
        ++pre;
    std::size_t suf = 0;
    while (suf < x.size() - pre && suf < y.size() - pre && x[x.size() - 1 - suf] == y[y.size() - 1 - suf])
        ++suf;
    const std::size_t n = x.size() - pre - suf, m = y.size() - pre - suf;
    std::vector<Op> ops;
    for (std::size_t i = 0; i < pre; ++i)
        ops.push_back({' ', i, i});
    if (n * m <= 4'000'000) {
        std::vector<std::vector<unsigned>> lcs(n + 1, std::vector<unsigned>(m + 1, 0));
        for (std::size_t i = n; i-- > 0;)
            for (std::size_t j = m; j-- > 0;)
                lcs[i][j] =
                    x[pre + i] == y[pre + j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
        std::size_t i = 0, j = 0;
        while (i < n || j < m) {
            if (i < n && j < m && x[pre + i] == y[pre + j])
                ops.push_back({' ', pre + i++, pre + j++});
            else if (i < n && (j == m || lcs[i + 1][j] >= lcs[i][j + 1]))
                ops.push_back({'-', pre + i++, pre + j});
            else
                ops.push_back({'+', pre + i, pre + j++});
        }
    } else {
        for (std::size_t i = 0; i < n; ++i)
            ops.push_back({'-', pre + i, pre});
        for (std::size_t j = 0; j < m; ++j)
            ops.push_back({'+', pre + n, pre + j});
    }
    for (std::size_t k = 0; k < suf; ++k)
        ops.push_back({' ', pre + n + k, pre + m + k});
    return ops;
}

} // namespace

std::string unifiedDiff(const std::vector<std::string>& expected, const std::vector<std::string>& actual,
                        const std::string& expectedName, const std::string& actualName, int maxHunks,
                        std::size_t firstLine) {
    if (expected == actual) return {};
    const std::vector<Op> ops = editScript(expected, actual);
    constexpr std::size_t kContext = 3;
    std::string out = fmt::format("--- {}\n+++ {}\n", expectedName, actualName);
    int hunks = 0;
    std::size_t k = 0;
    while (k < ops.size() && hunks < maxHunks) {
        while (k < ops.size() && ops[k].kind == ' ')
            ++k;
        if (k == ops.size()) break;
        // A hunk runs from a few lines before the first change to a few lines after the last change that
        // is not separated from the next by more than twice the context.
        const std::size_t start = k > kContext ? k - kContext : 0;
        std::size_t end = k;
        for (std::size_t gap = 0; end < ops.size(); ++end) {
            gap = ops[end].kind == ' ' ? gap + 1 : 0;
            if (gap > 2 * kContext) break;
        }
        while (end > k && ops[end - 1].kind == ' ')
            --end;
        end = std::min(ops.size(), end + kContext);
        std::size_t aCount = 0, bCount = 0;
        for (std::size_t i = start; i < end; ++i) {
            aCount += ops[i].kind != '+';
            bCount += ops[i].kind != '-';
        }
        out += fmt::format("@@ -{},{} +{},{} @@\n", firstLine + ops[start].a + (aCount ? 1 : 0), aCount,
                           firstLine + ops[start].b + (bCount ? 1 : 0), bCount);
        for (std::size_t i = start; i < end; ++i) {
            const std::string& line = ops[i].kind == '+' ? actual[ops[i].b] : expected[ops[i].a];
            out += ops[i].kind;
            out += line;
            out += '\n';
        }
        ++hunks;
        k = end;
    }
    return out;
}

} // namespace casework

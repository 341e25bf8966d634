// The one near-match engine behind every "did you mean": its distance, its budget, look-alike letters,
// and its bound on long names.
#include "casework/engine/core/NearMatch.h"

#include <gtest/gtest.h>

namespace casework::test {
namespace {

TEST(NearMatch, DistanceCountsInsertionsDeletionsSubstitutionsAndSwapsUpToItsLimit) {
    struct Case {
        const char *a, *b;
        std::size_t limit, expected;
    } cases[] = {
        {"ask", "ask", 2, 0},
        {"ask", "aks", 2, 1},       // a swap of neighbours is one edit
        {"ask", "as", 2, 1},        // a deletion
        {"ask", "mask", 2, 1},      // an insertion
        {"l1-ask", "l1-axx", 2, 2}, // two substitutions
        {"answer", "anser", 2, 1},  // a letter left out
        {"answer", "nsaewr", 2, 3}, // past the limit: limit + 1
        {"abcdef", "badcfe", 2, 3}, // three swaps
        {"abcdef", "badcfe", 3, 3}, // ... which a wider band counts
        {"ca", "abc", 2, 3},        // optimal string alignment: no edit of a swapped pair
        {"", "ab", 2, 2},
        {"", "abc", 2, 3},           // lengths alone rule it out
        {"kitten", "sitting", 3, 3}, // a wider band is exact too
        {"aaaaaaaaaaaaaaaaaaaa", "aaaaaaaaaaaaaaaaaaab", 2, 1},
        {"xaaaaaaaaaaaaaaaaaaa", "aaaaaaaaaaaaaaaaaaax", 2, 2}, // ends far apart, in the band all along
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NearMatch::distance(c.a, c.b, c.limit), c.expected) << c.a << " / " << c.b;
        EXPECT_EQ(NearMatch::distance(c.b, c.a, c.limit), c.expected) << c.b << " / " << c.a;
    }
}

TEST(NearMatch, SuggestsTheNearestWithinTheBudgetOfTheTypedName) {
    const std::vector<std::string> verbs = {"ads", "answer", "click", "touch", "quit"};
    EXPECT_EQ(NearMatch::suggest("anser", verbs), "did you mean \"answer\"?");
    EXPECT_EQ(NearMatch::suggest("clcik", verbs), "did you mean \"click\"?");
    EXPECT_EQ(NearMatch::suggest("tuoch", verbs), "did you mean \"touch\"?");
    EXPECT_EQ(NearMatch::suggest("answre2", verbs), "did you mean \"answer\"?"); // two edits: 6 bytes or more
    EXPECT_EQ(NearMatch::suggest("qxit", verbs), "did you mean \"quit\"?");
    EXPECT_EQ(NearMatch::suggest("qxxt", verbs), ""); // two edits of a short name are noise
    EXPECT_EQ(NearMatch::suggest("jump", verbs), "");
    // Of equals, the first.
    EXPECT_EQ(NearMatch::suggest("cat", {"car", "cab"}), "did you mean \"car\"?");
}

TEST(NearMatch, LookAlikeLettersAreFoldedAndNamedInTheHint) {
    const std::string cyrillic = "Fingerprint\xD0\xA1omparison"; // with a Cyrillic С
    EXPECT_EQ(NearMatch::fold(cyrillic), "FingerprintComparison");
    EXPECT_EQ(NearMatch::suggest("FingerprintComparison", {"Identikit", cyrillic}),
              "did you mean \"" + cyrillic + "\" (with a Cyrillic \xD0\xA1)?");
    EXPECT_EQ(
        NearMatch::suggest(cyrillic, {"FingerprintComparison"}),
        "did you mean \"FingerprintComparison\" (with Latin letters; this one has a Cyrillic \xD0\xA1)?");
    // Folded and one edit away: a typo, not a look-alike; the hint says nothing of letters.
    EXPECT_EQ(NearMatch::suggest("FingerprintComparisn", {cyrillic}), "did you mean \"" + cyrillic + "\"?");
    EXPECT_EQ(NearMatch::lookAlikes("\xD0\xA1\xD0\x92\xD0\xA1"), "Cyrillic \xD0\xA1 and \xD0\x92");
    EXPECT_EQ(NearMatch::lookAlikes("plain"), "");
}

TEST(NearMatch, LongNamesGetNoHintAndAreCutInMessages) {
    const std::string huge(1 << 20, 'a');
    EXPECT_EQ(NearMatch::suggest(huge, {huge + "b", "a"}), "");
    // Comparing two huge names costs their length times the band, not their length squared.
    EXPECT_EQ(NearMatch::distance(huge, huge + "bc", 2), 2u);
    EXPECT_EQ(NearMatch::shortened("short"), "short");
    EXPECT_EQ(NearMatch::shortened(huge, 8), "aaaaaaaa... (1048576 bytes)");
    // A letter is never split: the cut falls before the two bytes of "é".
    EXPECT_EQ(NearMatch::shortened("abcdefg\xC3\xA9xyz", 8), "abcdefg... (12 bytes)");
}

} // namespace
} // namespace casework::test

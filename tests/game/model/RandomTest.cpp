/*
 * Checks a 32-bit Mersenne Twister by its output: first against known values for fixed seeds, then
 * after reseeding and after seeding from a text or the clock. Every draw moves a generator on, so
 * each comparison depends on how many draws came before it. The shared generator comes last, and
 * since its seed is not fixed here, only the range of its fractions is checked.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <vector>

#include "game/model/kvRandom.h"

namespace {

// Published MT19937 outputs for the reference seeds.
TEST(kvRandom, ReproducesTheReferenceSequence) {
    kvRandom standard(5489u);
    const uint32_t first[] = {3499211612u, 581869302u, 3890346734u, 3586334585u, 545404204u};
    for (uint32_t expected : first) EXPECT_EQ(standard.ExtractNumber(), expected);
    kvRandom byDefault;
    uint32_t v = 0;
    for (int i = 0; i < 10000; ++i) v = byDefault.ExtractNumber();
    EXPECT_EQ(v, 4123659995u);

    kvRandom one(1u);
    EXPECT_EQ(one.ExtractNumber(), 1791095845u);
    EXPECT_EQ(one.ExtractNumber(), 4282876139u);
}

TEST(kvRandom, SeedingRestartsAndTextsAreStable) {
    kvRandom r(5489u);
    for (int i = 0; i < 700; ++i) r.ExtractNumber();  // past one twist
    // The state holds 624 words, so 700 draws stop partway through the second block: Seed has to
    // reset the read position as well as the words.
    r.Seed(5489u);
    EXPECT_EQ(r.ExtractNumber(), 3499211612u);

    kvRandom a(std::string("level seed")), b(std::string("level seed")), c(std::string("other"));
    std::vector<uint32_t> sa, sb, sc;
    for (int i = 0; i < 8; ++i) {
        sa.push_back(a.ExtractNumber());
        sb.push_back(b.ExtractNumber());
        sc.push_back(c.ExtractNumber());
    }
    EXPECT_EQ(sa, sb);
    EXPECT_NE(sa, sc);
    // An empty text seeds from the clock: the sequence of the second it was built in.
    const uint32_t before = static_cast<uint32_t>(std::time(nullptr));
    // The braces matter: with parentheses this line would declare a function.
    kvRandom clock{std::string()};
    const uint32_t after = static_cast<uint32_t>(std::time(nullptr));
    const uint32_t first = clock.ExtractNumber();
    EXPECT_TRUE(first == kvRandom(before).ExtractNumber() || first == kvRandom(after).ExtractNumber());

    ASSERT_NE(kvRandom::Global, nullptr);
    for (int i = 0; i < 100; ++i) {
        const float f = kvRandom::Global->ExtractFraction();
        EXPECT_GE(f, 0.f);
        EXPECT_LE(f, 1.f);
    }
}

}  // namespace

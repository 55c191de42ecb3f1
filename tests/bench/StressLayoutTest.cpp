#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "bench/stress/StressLayout.h"

// The reference layout comes with the stress scene's description; the shared folder sits beside the
// repository (CI copies it there too).
TEST(StressLayout, MatchesTheReferenceLayout) {
    std::ifstream f("../shared/perf/layout_N50_M2000_A30_S1.csv");
    if (!f) GTEST_SKIP() << "reference layout not found at ../shared/perf";
    std::stringstream expected;
    expected << f.rdbuf();
    stress::StressLayout layout;
    std::string error;
    ASSERT_TRUE(stress::BuildStressLayout({50, 2000, 30, 3000, 1}, layout, error)) << error;
    EXPECT_EQ(layout.obstacles.size(), 2000u);
    EXPECT_EQ(stress::LayoutCsv(layout), expected.str());
}

TEST(StressLayout, RejectsCountsTheGridCannotHold) {
    stress::StressLayout layout;
    std::string error;
    EXPECT_FALSE(stress::BuildStressLayout({10, 7000, 5, 10, 1}, layout, error));
    EXPECT_NE(error.find("M must be"), std::string::npos);
}

#include "chemistry/CollisionEnergyEquation.h"

#include <gtest/gtest.h>

namespace chemistry {
namespace {

TEST(CollisionEnergyEquation, LinearInPrecursorMzRoundedToOneDecimal) {
  const auto eq = CollisionEnergyEquation::parse("0.034,3.314");
  ASSERT_TRUE(eq);
  EXPECT_DOUBLE_EQ(eq->at(500), 20.3);       // 20.314
  EXPECT_DOUBLE_EQ(eq->at(296.024), 13.4);   // 13.378816
  EXPECT_DOUBLE_EQ(eq->at(0), 3.3);
  // Halves (exact in binary) go to the even tenth.
  EXPECT_DOUBLE_EQ(CollisionEnergyEquation(0, 0.25).at(100), 0.2);
  EXPECT_DOUBLE_EQ(CollisionEnergyEquation(0, 0.75).at(100), 0.8);
  EXPECT_DOUBLE_EQ(CollisionEnergyEquation::parse(" 0.05 , -2 ")->at(300), 13.0);
}

TEST(CollisionEnergyEquation, RefusesAnythingButTwoNumbers) {
  for (const char* bad : {"", "0.034", "0.034,", ",3", "a,b", "0,034,3", "1e999,1", "0.03;3", "0.03,3x", "nan,1"})
    EXPECT_FALSE(CollisionEnergyEquation::parse(bad)) << bad;
}

}  // namespace
}  // namespace chemistry

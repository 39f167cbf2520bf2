/*
 * Checks that upper-casing turns one Latin letter into its capital.
 */
#include <gtest/gtest.h>

#include "core/text/cp1251.h"

TEST(Cp1251, Placeholder) { EXPECT_EQ(rvm::UpperCp1251("a"), "A"); }

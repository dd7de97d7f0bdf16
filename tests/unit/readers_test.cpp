/*
 * ScanPointer can accept a text yet keep the old value.
 */
#include "rexx/readers.h"
#include <gtest/gtest.h>
TEST(ScanPointer, Basic) { int32_t v = 7; EXPECT_TRUE(ondul::ScanPointer("", &v)); EXPECT_EQ(v, 7); }

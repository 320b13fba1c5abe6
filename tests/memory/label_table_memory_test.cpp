// The label table when memory runs out.
#include <gtest/gtest.h>

#include <cstdint>

#include "lister/lister.h"
#include "memory/no_memory.h"

namespace {

using lister::LabelTable;
using memory_test::NoMemory;
using Outcome = LabelTable::Outcome;

TEST(LabelTableMemory, NoTableWithoutMemory) {
  LabelTable labels;
  {
    const NoMemory none;
    EXPECT_EQ(labels.build(49), Outcome::NoMemory);
    EXPECT_EQ(none.refused(), 1);
    // A table larger than the memory there is is not even asked for: the system might
    // grant it and then end the program while it is filled.
    const std::uint64_t needed = LabelTable::bytesFor(100000000);
    EXPECT_EQ(needed, 100000001u * 11);
    EXPECT_EQ(labels.build(100000000, needed - 1), Outcome::NoMemory);
    EXPECT_EQ(none.refused(), 1);
  }
  // The table is usable again once memory can be had.
  ASSERT_EQ(labels.build(7, LabelTable::bytesFor(7)), Outcome::Built);
  EXPECT_EQ(labels.label(7), "07");
}

}  // namespace

// The groups a batch keeps in hand fit the process's limit of open
// descriptors: three descriptors a file at most, some left for the rest.
#include <gtest/gtest.h>

#include "containers/batch/file_batch.h"

namespace qc = quillbox::containers;

TEST(GroupShape, TheFilesInHandFitTheDescriptorLimit) {
  struct Case {
    std::optional<std::uint64_t> limit;
    std::size_t files, groups;
  };
  for (const auto& c : {Case{std::nullopt, 64, 3}, Case{1024, 64, 3}, Case{4096, 64, 3},
                        Case{320, 64, 1}, Case{512, 64, 2}, Case{40, 6, 1}, Case{3, 1, 1}}) {
    const auto shape = qc::GroupShapeFor(c.limit);
    EXPECT_EQ(shape.files, c.files) << c.limit.value_or(0);
    EXPECT_EQ(shape.groups, c.groups) << c.limit.value_or(0);
    if (c.limit && *c.limit >= 16) {
      EXPECT_LE(shape.files * shape.groups * 3 + 8, *c.limit);
    }
  }
}

/*
 * Answers two questions about storage on Linux: whether a path lies on a rotational device, read
 * from sysfs, and whether an open file shares extents, asked through FIEMAP. An empty result means
 * the answer could not be determined, which callers must keep apart from false.
 */
#include "platform/block_storage.h"

#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace quillbox::platform {
namespace {

std::optional<std::string> ReadSmallFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Extents asked for per FIEMAP call.
constexpr unsigned kExtentsPerCall = 64;

}  // namespace

std::optional<bool> ParseRotational(const std::string& text) {
  // Only the first character counts, so a trailing newline is harmless.
  if (text.empty()) return std::nullopt;
  if (text[0] == '0') return false;
  if (text[0] == '1') return true;
  return std::nullopt;
}

std::optional<bool> IsRotationalDevice(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  const std::string device = "/sys/dev/block/" + std::to_string(major(info.st_dev)) + ":" +
                             std::to_string(minor(info.st_dev));
  // A whole disk has its own queue; a partition's is its parent's.
  for (const char* queue : {"/queue/rotational", "/../queue/rotational"}) {
    // The first file that opens decides, even if its text cannot be parsed.
    if (const auto text = ReadSmallFile(device + queue)) return ParseRotational(*text);
  }
  return std::nullopt;
}

std::optional<bool> HasSharedExtents(int descriptor) {
  if (descriptor < 0) return std::nullopt;
  // The extent array directly follows the header in memory, so one buffer must hold both.
  std::vector<std::uint8_t> buffer(sizeof(fiemap) + kExtentsPerCall * sizeof(fiemap_extent));
  auto* map = reinterpret_cast<fiemap*>(buffer.data());
  std::uint64_t start = 0;
  for (;;) {
    *map = fiemap{};
    map->fm_start = start;
    map->fm_length = FIEMAP_MAX_OFFSET - start;
    // Syncing first gives data still waiting to be written its extents.
    map->fm_flags = FIEMAP_FLAG_SYNC;
    map->fm_extent_count = kExtentsPerCall;
    if (ioctl(descriptor, FS_IOC_FIEMAP, map) != 0) return std::nullopt;
    if (map->fm_mapped_extents == 0) return false;
    for (unsigned i = 0; i < map->fm_mapped_extents; ++i) {
      const fiemap_extent& extent = map->fm_extents[i];
      // Tested before the last-extent flag, so a shared final extent still counts.
      if (extent.fe_flags & FIEMAP_EXTENT_SHARED) return true;
      if (extent.fe_flags & FIEMAP_EXTENT_LAST) return false;
      // The next call resumes here; 130 extents take three calls of 64, 64 and 2.
      start = extent.fe_logical + extent.fe_length;
    }
  }
}

}  // namespace quillbox::platform

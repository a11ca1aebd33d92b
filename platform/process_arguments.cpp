#include "platform/process_arguments.h"

#include <algorithm>
#include <cstring>

#include "platform/secure_zero.h"

namespace quillbox::platform {
namespace {

bool HoldsAName(const char* argument, const std::vector<std::string>& names) {
  const std::string_view text(argument);
  return std::any_of(names.begin(), names.end(), [&](const std::string& name) {
    return !name.empty() && text.find(name) != std::string_view::npos;
  });
}

}  // namespace

void HideNamesFromProcessList(int argc, char** argv, const std::vector<std::string>& names) {
  if (argc < 2 || argv == nullptr || argv[0] == nullptr) return;
  // The kernel lays the arguments out back to back; only that run is the
  // memory it shows (something may have replaced a pointer already).
  int count = 1;
  while (count < argc && argv[count] == argv[count - 1] + std::strlen(argv[count - 1]) + 1) {
    ++count;
  }
  char* const start = argv[0];
  char* const end = argv[count - 1] + std::strlen(argv[count - 1]) + 1;
  // Packed in place: every kept argument moves to the same place or an
  // earlier one, so copying front to back never overwrites one still to come.
  char* next = start + std::strlen(start) + 1;
  std::vector<int> dropped;
  for (int i = 1; i < count; ++i) {
    if (HoldsAName(argv[i], names)) {
      dropped.push_back(i);
      continue;
    }
    const std::size_t size = std::strlen(argv[i]) + 1;
    std::memmove(next, argv[i], size);
    argv[i] = next;
    next += size;
  }
  secure_zero(next, static_cast<std::size_t>(end - next));
  // The last byte is a zero byte either way: an empty string for the rest.
  for (const int i : dropped) argv[i] = end - 1;
}

}  // namespace quillbox::platform

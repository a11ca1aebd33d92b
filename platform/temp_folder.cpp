#include "platform/temp_folder.h"

#include <cstdlib>

namespace quillbox::platform {

std::string TempFolder() {
  for (const char* name : {"TEMP", "TMP", "TMPDIR"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    std::string folder = value;
    if (folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder;
  }
  return "/tmp/";
}

}  // namespace quillbox::platform

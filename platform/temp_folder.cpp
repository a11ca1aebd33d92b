#include "platform/temp_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace quillbox::platform {
namespace {

// A folder that takes new files: searchable and writable with the
// credentials files are created with (the effective ones), on a file system
// that is not read-only.
bool TakesFiles(const std::string& folder) {
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

}  // namespace

std::string TempFolder() {
  for (const char* name : {"TEMP", "TMP", "TMPDIR"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0' || !TakesFiles(value)) continue;
    std::string folder = value;
    if (folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder;
  }
  return "/tmp/";
}

}  // namespace quillbox::platform

// The system's temporary folder.
#pragma once

#include <string>

namespace quillbox::platform {

// The first non-empty variable among TEMP, TMP and TMPDIR, else "/tmp/";
// always ending in a separator ("/" is appended when it ends in neither "/"
// nor "\").
std::string TempFolder();

}  // namespace quillbox::platform

// The system's temporary folder.
#pragma once

#include <string>

namespace quillbox::platform {

// The first non-empty variable among TEMP, TMP and TMPDIR that names a
// folder this process can create files in (links followed), else "/tmp/",
// as other programs fall back when TMPDIR is stale or wrong; always ending in
// a separator ("/" is appended when it ends in neither "/" nor "\").
std::string TempFolder();

}  // namespace quillbox::platform

// Random GUIDs (version 4) in their braced text form.
#pragma once

#include <string>

namespace quillbox::platform {

// "{XXXXXXXX-XXXX-4XXX-YXXX-XXXXXXXXXXXX}": 38 characters, upper-case hex,
// 122 random bits from the secure source.
std::string NewGuidText();

}  // namespace quillbox::platform

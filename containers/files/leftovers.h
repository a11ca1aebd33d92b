// What an interrupted run leaves behind: files under a temporary name (see
// platform/temporary_name.h). By construction each one is redundant: an
// output that never got its name, or a file whose content a complete output
// already holds or that was being deleted. Some may still hold plaintext, so
// a later run that works in their folder overwrites them before it removes
// them, and says so; one that another run still holds locked is left alone.
#pragma once

#include <string>

#include "containers/core/host.h"
#include "platform/file_opener.h"
#include "platform/folder.h"

namespace quillbox::containers {

void RemoveLeftovers(Host& host, const platform::Folder& folder, platform::FileOpener& opener);
// The same in the folder that holds `path`, when it can be opened.
void RemoveLeftoversBeside(Host& host, const std::string& path, platform::FileOpener& opener);

}  // namespace quillbox::containers

// The parts of a path, as the containers name them. Only "/" ends a folder
// part: on this system "\" is an ordinary character of a file name (names
// from the Windows edition arrive through the name trailer, where a "\" is
// just a character too).
//
//   folder part  everything up to and including the last separator ("" if none)
//   file name    the rest
//   extension    from the file name's last "." on, dot included; empty when the
//                name has no "." or its only "." is its first character
//   bare name    the file name without its extension
#pragma once

#include <string>

namespace quillbox::platform {

std::string FolderPart(const std::string& path);
std::string FileNameOf(const std::string& path);
std::string ExtensionOf(const std::string& path);
std::string BareNameOf(const std::string& path);

// `path` without its extension: folder part + bare name.
std::string WithoutExtension(const std::string& path);

// folder + "/" + name, where the "/" is left out when folder is empty or
// already ends in "/".
std::string JoinFolder(const std::string& folder, const std::string& name);

// ASCII letters lower-cased; every other byte (UTF-8 included) unchanged.
std::string LowerAscii(const std::string& text);

}  // namespace quillbox::platform

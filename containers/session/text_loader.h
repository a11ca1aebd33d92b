// Reading a plain text file into the editor's UTF-8 text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file.h"

namespace quillbox::containers {

// The whole file as UTF-8. A UTF-16LE (FF FE), UTF-16BE (FE FF) or UTF-8
// (EF BB BF) byte-order mark selects the encoding and is dropped; without one
// the bytes are read as UTF-8. Ill-formed sequences become U+FFFD; line
// breaks are left as they are. File errors raise platform::EFileError.
std::string LoadTextFile(const std::string& path);

// The same decoding for bytes that come from elsewhere (standard input).
std::string DecodeTextBytes(const std::vector<std::uint8_t>& bytes);

// Whether the bytes are text that decodes without loss: a UTF-16 byte-order
// mark, or valid UTF-8 (with or without its mark). Anything else (Latin-1,
// binary data, a container's ciphertext) would be changed by decoding.
bool IsLosslessText(const std::vector<std::uint8_t>& bytes);

// "a named pipe", "a device", "a folder", ... for the st_mode of an entry.
std::string KindOfEntry(unsigned mode);

// Opens for reading the file a person named, symbolic links followed, locked
// as platform::FileStream locks. Only a regular file opens: a named pipe, a
// device, a socket or a folder raises platform::EFileError at once ("x is a
// named pipe, not a regular file; ..."), without waiting for a pipe's writer,
// even when the name is swapped for one at the last moment.
std::unique_ptr<platform::File> OpenNamedFile(const std::string& path);

// The whole file's bytes, opened as OpenNamedFile does. File errors raise
// platform::EFileError.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

}  // namespace quillbox::containers

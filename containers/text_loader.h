// Reading a plain text file into the editor's UTF-8 text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// The whole file's bytes. File errors raise platform::EFileError.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

}  // namespace quillbox::containers

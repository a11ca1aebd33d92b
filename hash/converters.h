// Conversions between text and bytes (they fix which bytes enter a key
// derivation), hexadecimal text, big-endian words and small byte-array
// utilities. Free functions without state.
//
// Indexes and counts are checked where a vector is given: a range outside it
// raises EIndexOutOfRangeHashException rather than touching foreign memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hash/encoding.h"

namespace quillbox::hash {

// `text` (UTF-8) decoded to UTF-16 and encoded with `encoding`; no byte-order
// mark, no terminator. With TEncoding::UTF8() valid UTF-8 comes back byte for
// byte; ill-formed sequences become U+FFFD (EF BF BD) per maximal subpart.
// A null encoding raises EArgumentNilHashException.
std::vector<std::uint8_t> TextToBytes(const std::string& text, const TEncoding* encoding);

// Two upper-case hex digits per byte; `grouped` puts "-" between bytes.
std::string BytesToHexText(const std::vector<std::uint8_t>& bytes, bool grouped);

// `count` bytes from `start` as upper-case hex pairs joined by "-"; never ends in "-".
std::string BytesToDashedHex(const std::vector<std::uint8_t>& bytes, std::int32_t start,
                             std::int32_t count);
std::string BytesToDashedHex(const std::vector<std::uint8_t>& bytes);

// Copies `byteCount` bytes between a byte buffer and an array of 32-bit words
// so that big-endian bytes become host words and host words become big-endian
// bytes (either direction): source byte sourceIndex + k lands on byte
// (destinationIndex + k) XOR 3 of the destination on a little-endian host.
// No bounds are known here; the caller keeps both ranges inside their buffers.
void CopyBigEndian32(const void* source, std::int32_t sourceIndex, void* destination,
                     std::int32_t destinationIndex, std::int32_t byteCount);

std::uint32_t ReadUInt32BigEndian(const std::vector<std::uint8_t>& bytes, std::int32_t index);
std::uint64_t ReadUInt64BigEndian(const std::vector<std::uint8_t>& bytes, std::int32_t index);

// Sets bytes[from] up to bytes[to - 1] to `value`; an empty array is left alone.
void FillBytes(std::vector<std::uint8_t>& bytes, std::int32_t from, std::int32_t to,
               std::uint8_t value);
void ZeroBytes(std::vector<std::uint8_t>& bytes);

// True when the lengths and all bytes agree. The time taken depends on the
// lengths only, never on where the arrays differ.
bool ConstantTimeEqual(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);

// Raises EIndexOutOfRangeHashException unless 0 <= index, 0 <= length and
// index + length <= size.
void CheckRange(std::size_t size, std::int64_t index, std::int64_t length);

}  // namespace quillbox::hash

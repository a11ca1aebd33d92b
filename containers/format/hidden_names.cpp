/*
 * Encrypts a container's name into a trailer and reads it back from the end of an open file.
 * Writing goes from NameTrailer to EncryptNameBlock, reading from ReadContainerName through
 * ReadHiddenName to DecryptNameBlock, and both key the cipher in KeyNameCipher. Reading works
 * backwards: the last byte tells how long the block before it is, and that block's last 12 bytes
 * are the nonce the key needs. Nothing marks a trailer as one, so IsRestorableName decides whether
 * the deciphered bytes count as a name.
 */
#include "containers/format/hidden_names.h"

#include "cipher/rijndael.h"
#include "cipher/sha1_component.h"
#include "cipher/sha256_component.h"
#include "containers/format/file_kind.h"
#include "containers/format/keying.h"
#include "platform/file_name.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/guid.h"
#include "platform/secure_zero.h"
#include "platform/utf.h"
#include "platform/wiped.h"

namespace quillbox::containers {
namespace {

// Lower-case hex of SHA-1 over the password's UTF-16LE code units, then the
// nonce bytes unchanged: 52 bytes.
std::string NameKeyText(const std::string& password, const std::uint8_t* nonce) {
  std::u16string units = platform::Utf8ToUtf16(password);
  std::vector<std::uint8_t> bytes(units.size() * 2);
  // The low byte goes first whatever the machine's byte order, so the digest is the same
  // everywhere: U+20AC is hashed as AC 20.
  for (std::size_t i = 0; i < units.size(); ++i) {
    bytes[2 * i] = static_cast<std::uint8_t>(units[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<std::uint8_t>(units[i] >> 8);
  }
  platform::secure_zero(units.data(), units.size() * sizeof(char16_t));
  std::uint8_t digest[20];
  {
    cipher::TSha1Component sha1;
    sha1.StartHash();
    sha1.AddBuffer(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    sha1.FinishHash(digest);
  }
  platform::secure_zero(bytes);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(40 + kNonceSize);
  for (std::uint8_t b : digest) {
    text += kDigits[b >> 4];
    text += kDigits[b & 0x0F];
  }
  platform::secure_zero(digest, sizeof digest);
  text.append(reinterpret_cast<const char*>(nonce), kNonceSize);
  return text;
}

// The nonce is part of the hashed text, so the same name under the same password gets another key
// with a fresh nonce.
void KeyNameCipher(cipher::TRijndael& rijndael, const std::string& password,
                   const std::uint8_t* nonce) {
  const platform::WipedText keyText(NameKeyText(password, nonce));
  rijndael.KeyFromText(keyText.value, cipher::TSha256Component::Class());
}

bool HasControlCharacter(const std::string& name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for less than 0x20, and
    // names with accented letters would be refused.
    const auto c = static_cast<std::uint8_t>(name[i]);
    if (c < 0x20 || c == 0x7F) return true;
    // C1 controls U+0080..U+009F are C2 80..C2 9F in UTF-8.
    if (c == 0xC2 && i + 1 < name.size() && static_cast<std::uint8_t>(name[i + 1]) <= 0x9F) {
      return true;
    }
  }
  return false;
}

// Reads the name block of the trailer; empty when the file has none.
std::string ReadHiddenName(const std::string& password, platform::File& file,
                           std::int32_t& lengthByte) {
  const std::uint64_t size = file.Size();
  if (size == 0) return {};
  std::uint8_t n = 0;
  file.SetPosition(size - 1);
  file.ReadBuffer(&n, 1);
  lengthByte = n;
  // Block and length byte together need n + 1 bytes: in a file of 33 bytes a 32 still fits, with
  // the block starting at position 0, but a 33 does not.
  if (n >= size) return {};
  std::vector<std::uint8_t> block(n);
  file.SetPosition(size - 1 - n);
  file.ReadBuffer(block.data(), block.size());
  return DecryptNameBlock(password, block);
}

}  // namespace

std::vector<std::uint8_t> EncryptNameBlock(const std::string& password, const std::string& name) {
  const std::vector<std::uint8_t> nonce = MakeSalt(kNonceSize);
  std::vector<std::uint8_t> block(name.begin(), name.end());
  cipher::TRijndael rijndael;
  // Declared after the cipher, so it is destroyed first and wipes a cipher that still exists, also
  // when a step below throws.
  CipherWipeGuard guard(rijndael);
  KeyNameCipher(rijndael, password, nonce.data());
  rijndael.EncipherBuffer(block.data(), block.data(), static_cast<std::uint32_t>(block.size()));
  block.insert(block.end(), nonce.begin(), nonce.end());
  return block;
}

std::string DecryptNameBlock(const std::string& password, const std::vector<std::uint8_t>& block) {
  // Keeps the subtraction below from wrapping; exactly 12 bytes would be a nonce without a name.
  if (block.size() <= kNonceSize) return {};
  const std::size_t cipherSize = block.size() - kNonceSize;
  std::string name(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(cipherSize));
  cipher::TRijndael rijndael;
  CipherWipeGuard guard(rijndael);
  KeyNameCipher(rijndael, password, block.data() + cipherSize);
  rijndael.DecipherBuffer(name.data(), name.data(), static_cast<std::uint32_t>(name.size()));
  return name;
}

bool IsRestorableName(const std::string& name) {
  if (name.empty() || name.size() > kMaxHiddenNameLength || name == "." || name == "..") {
    return false;
  }
  if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos) return false;
  if (!platform::IsValidUtf8(name) || HasControlCharacter(name)) return false;
  return KindOfName(name) == FileKind::FileContainer;
}

std::vector<std::uint8_t> NameTrailer(const std::string& password, const std::string& name) {
  std::vector<std::uint8_t> trailer = EncryptNameBlock(password, name);
  // The size is taken before the byte is added: a 20-byte name gives 32. A 244-byte name would
  // give 0, which reads back as no name, hence the limit of 243 in IsRestorableName.
  trailer.push_back(static_cast<std::uint8_t>(trailer.size() % 256));
  return trailer;
}

std::string GuidPathBeside(const std::string& path) {
  return platform::JoinFolder(platform::FolderPart(path), platform::NewGuidText());
}

TRestoredName ReadContainerName(Host& host, platform::File& file, const std::string& path) {
  TRestoredName restored;
  restored.GivenPath = path;
  std::int32_t lengthByte = 0;
  std::string name;
  {
    const platform::WipedText password(host.Password());
    name = ReadHiddenName(password.value, file, lengthByte);
  }
  // A container without a trailer gets this far too, with its last bytes deciphered as if they
  // were a name; returning here leaves NewPath empty and TrailerLength 0.
  if (!IsRestorableName(name)) return restored;
  restored.NewPath = platform::JoinFolder(platform::FolderPart(path), name);
  restored.TrailerLength = lengthByte + 1;
  return restored;
}

}  // namespace quillbox::containers

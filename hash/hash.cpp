#include "hash/hash.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "hash/hash_exceptions.h"
#include "platform/wiped.h"

namespace quillbox::hash {

namespace {

// "quillbox::hash::TSHA2_256" -> "TSHA2_256"; template arguments keep their
// qualifiers.
std::string UnqualifiedName(const std::string& name) {
  const std::size_t end = name.find('<');
  const std::size_t colons = name.rfind("::", end);
  return colons == std::string::npos ? name : name.substr(colons + 2);
}

std::string DemangledName(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  if (demangled == nullptr) return type.name();
  std::string name(demangled);
  std::free(demangled);
  return name;
}

}  // namespace

THash::THash(std::int32_t hashSize, std::int32_t blockSize)
    : blockLength_(blockSize), digestLength_(hashSize) {}

void THash::SetBufferSize(std::int32_t value) {
  if (value <= 0) throw EArgumentHashException("\"BufferSize\" Must Be Greater Than Zero");
  bufferSize_ = value;
}

std::string THash::Name() const {
  return UnqualifiedName(DemangledName(typeid(*this)));
}

void THash::UpdateText(const std::string& text, const TEncoding* encoding) {
  const platform::WipedBytes bytes(TextToBytes(text, encoding));
  UpdateBytes(bytes.value);
}

std::shared_ptr<IHashResult> THash::DigestText(const std::string& text, const TEncoding* encoding) {
  const platform::WipedBytes bytes(TextToBytes(text, encoding));
  return DigestBytes(bytes.value);
}

std::shared_ptr<IHashResult> THash::DigestBytes(const std::vector<std::uint8_t>& data) {
  Initialize();
  UpdateBytes(data);
  return Final();
}

std::shared_ptr<IHash> THash::Clone() const {
  throw ENotImplementedHashException("Clone Not Yet Implemented For \"" + Name() + "\"");
}

}  // namespace quillbox::hash

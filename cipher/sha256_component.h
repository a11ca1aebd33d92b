// SHA-256 (FIPS 180-4) as a hash component: 32-byte digests, Id 28, "SHA256".
#pragma once

#include "cipher/md_hash_component.h"

namespace quillbox::cipher {

extern const TMdHashComponent::Variant kSha256Variant;

class TSha256Component final : public TMdHashComponentOf<TSha256Component, kSha256Variant> {};

}  // namespace quillbox::cipher

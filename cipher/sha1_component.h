// SHA-1 (FIPS 180-4) as a hash component: 20-byte digests, Id 2, "SHA1".
#pragma once

#include "cipher/md_hash_component.h"

namespace quillbox::cipher {

extern const TMdHashComponent::Variant kSha1Variant;

class TSha1Component final : public TMdHashComponentOf<TSha1Component, kSha1Variant> {};

}  // namespace quillbox::cipher

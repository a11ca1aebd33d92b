#include <immintrin.h>

#include "platform/sha_compress.h"

namespace quillbox::platform {

// The SHA-NI round instruction runs four rounds on ABCD (A in the top lane),
// taking E folded into the message vector by sha1nexte from the ABCD of four
// rounds before. Each schedule vector is built over three groups: msg1, the
// xor with W[t-8], then msg2 just before the rounds that use it.
__attribute__((target("sha,sse4.1,ssse3"))) void Sha1CompressShaNi(std::uint32_t* state,
                                                                   const std::uint8_t* data,
                                                                   std::size_t blocks) {
  const __m128i reverse = _mm_set_epi64x(0x0001020304050607ULL, 0x08090a0b0c0d0e0fULL);
  __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
  __m128i e0 = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);

  for (std::size_t b = 0; b < blocks; ++b, data += 64) {
    const __m128i abcdSaved = abcd;
    const __m128i eSaved = e0;
    __m128i e1 = _mm_setzero_si128();
    __m128i m[4];
#pragma GCC unroll 20
    for (int i = 0; i < 20; ++i) {
      if (i < 4) {
        m[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i)),
                                reverse);
      }
      __m128i& current = (i & 1) ? e1 : e0;
      __m128i& following = (i & 1) ? e0 : e1;
      current = i == 0 ? _mm_add_epi32(current, m[0]) : _mm_sha1nexte_epu32(current, m[i & 3]);
      following = abcd;
      if (i >= 3 && i <= 18) m[(i + 1) & 3] = _mm_sha1msg2_epu32(m[(i + 1) & 3], m[i & 3]);
      switch (i / 5) {  // the function selector must be an immediate
        case 0:
          abcd = _mm_sha1rnds4_epu32(abcd, current, 0);
          break;
        case 1:
          abcd = _mm_sha1rnds4_epu32(abcd, current, 1);
          break;
        case 2:
          abcd = _mm_sha1rnds4_epu32(abcd, current, 2);
          break;
        default:
          abcd = _mm_sha1rnds4_epu32(abcd, current, 3);
          break;
      }
      if (i >= 1 && i <= 16) m[(i - 1) & 3] = _mm_sha1msg1_epu32(m[(i - 1) & 3], m[i & 3]);
      if (i >= 2 && i <= 17) m[(i + 2) & 3] = _mm_xor_si128(m[(i + 2) & 3], m[i & 3]);
    }
    // After round 79, e0 holds the ABCD that precedes it, from which E follows.
    e0 = _mm_sha1nexte_epu32(e0, eSaved);
    abcd = _mm_add_epi32(abcd, abcdSaved);
  }

  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B));
  state[4] = static_cast<std::uint32_t>(_mm_extract_epi32(e0, 3));
}

}  // namespace quillbox::platform

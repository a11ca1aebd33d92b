// The AES-NI kernels: the modes of cipher/block_modes.h on AesNiPolicy.
#include "cipher/rijndael_ni.h"

namespace quillbox::cipher::rijndael {

const Kernels kAesNiKernels = {"aes-ni", modes::KernelTable<KernelsOf<AesNiPolicy>::Entry>()};

}  // namespace quillbox::cipher::rijndael

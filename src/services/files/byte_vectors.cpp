#include "services/files/byte_vectors.h"

namespace renumber::byte_vectors {

bool processorHas(Form form) {
    switch (form) {
        case Form::Scalar: return true;
#if defined(RENUMBER_SSE2)
        case Form::Sse2: return true;
#endif
#if defined(RENUMBER_AVX2)
        case Form::Avx2:
            // May run before the constructors that would otherwise have set up the answers.
            __builtin_cpu_init();
            return __builtin_cpu_supports("avx2");
#endif
        default: return false;
    }
}

Form chosenForm() {
    static const Form chosen = processorHas(Form::Avx2) ? Form::Avx2 : processorHas(Form::Sse2) ? Form::Sse2 : Form::Scalar;
    return chosen;
}

}  // namespace renumber::byte_vectors

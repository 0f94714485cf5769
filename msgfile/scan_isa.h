// The instruction set that this build of the version text scans is for: the
// build compiles byte_marks.h, body.cpp and version_copy.cpp once with
// QELVO_SCANS_FOR_AVX512 (AVX-512BW with VBMI2 and BMI2), once with
// QELVO_SCANS_FOR_AVX2, once with QELVO_SCANS_FOR_SSE2 and once with neither
// (plain C++), each into a namespace of its own, and text_scans.cpp chooses
// one set by what the processor has.
//
// The wider sets are compiled for their instructions by a pragma around their
// own code only, never by the build's options: the headers' inline functions
// and the library's templates are then the same in every build, and none of
// them can carry an instruction that the processor may lack.
#pragma once

#include "msgfile/text_scans.h"

#if defined(QELVO_SCANS_FOR_AVX512)
#define scans_for_this_set avx512_scans
#define scans_set_name "avx512"
#define SCANS_TARGET "avx512f,avx512bw,avx512vbmi2,avx2,bmi,bmi2,popcnt"
#elif defined(QELVO_SCANS_FOR_AVX2)
#define scans_for_this_set avx2_scans
#define scans_set_name "avx2"
#define SCANS_TARGET "avx2,bmi,popcnt"
#elif defined(QELVO_SCANS_FOR_SSE2)
#define scans_for_this_set sse2_scans
#define scans_set_name "sse2"
#else
#define scans_for_this_set portable_scans
#define scans_set_name "portable"
#endif

#if defined(SCANS_TARGET)
// The pragma's text is made after SCANS_TARGET is put in.
#define SCANS_PRAGMA(text) _Pragma(#text)
#define SCANS_PRAGMA_OF(text) SCANS_PRAGMA(text)
#if defined(__clang__)
#define SCANS_TARGET_BEGIN \
  SCANS_PRAGMA_OF(clang attribute push(__attribute__((target(SCANS_TARGET))), apply_to = function))
#define SCANS_TARGET_END _Pragma("clang attribute pop")
#else
#define SCANS_TARGET_BEGIN _Pragma("GCC push_options") SCANS_PRAGMA_OF(GCC target(SCANS_TARGET))
#define SCANS_TARGET_END _Pragma("GCC pop_options")
#endif
#else
// SSE2 is part of every x86-64 processor: the build's own options have it.
#define SCANS_TARGET_BEGIN
#define SCANS_TARGET_END
#endif

// The one SIMD layer: which vector path the kernels take, the vector types
// of each path, the few operations that need more than GCC's vector
// extensions, and the dispatch from a kernel to its form for the path.
//
// A vector kernel is written once, as a template over the path:
//
//   struct Echo {
//     template <class Isa> [[gnu::always_inline]] static void Run(...);
//   };
//
// using the path's types (Isa::F64: Isa::kDoubles doubles, Isa::M64 its
// masks, Isa::I32 as many 32-bit whole numbers) and the operations below;
// Isa::kFused tells whether the path has a fused multiply-add, Isa::kRounds
// whether it rounds doubles to whole numbers in one instruction.
// simd::Pick<Echo>(plain) then gives the function to call: the plain
// reference, the baseline vector form (SSE2 on x86-64, NEON on 64-bit ARM),
// the AVX2+FMA form or the AVX-512 form (F, BW, DQ, VL: 8 doubles), each
// instantiated from the one template and compiled for its instructions.
// A kernel takes its AVX-512 form only where it says so (kAvx512), having
// been measured to gain from it; on that path the others take their AVX2
// form. Every kernel keeps its plain reference beside it, and a test
// compares each path with it.
//
// The path is the best this processor (and, for AVX and AVX-512, its
// operating system, which must save the wider registers) has, unless the
// environment variable ONDUL_SIMD names a lower one when the library first
// asks ("plain", "sse2" or "neon", "avx2", "avx512"; a path the processor
// lacks gives the best it has). Tests choose one with ScopedPath.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__)
#define ONDUL_SIMD_AVX2 1
#include <immintrin.h>  // declares the builtins of every x86 extension
// GCC's x86 builtins, where its own lowering of vector code is slow; other
// compilers (clang, for the fuzz targets) take the portable forms.
#if !defined(__clang__)
#define ONDUL_SIMD_X86_BUILTINS 1
#endif
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

namespace ondul::simd {

// In order: each path has the instructions of those before it.
enum class Path : uint8_t { kPlain, kBaseline, kAvx2, kAvx512 };
inline constexpr Path kPaths[] = {Path::kPlain, Path::kBaseline, Path::kAvx2, Path::kAvx512};

// "plain", "sse2" (or "neon"), "avx2", "avx512": the names ONDUL_SIMD takes.
const char* PathName(Path path);
// Whether this processor can run the path: plain and baseline always.
bool Supported(Path path);
// The path kernels take now.
Path Active();

// Makes kernels take the given path (or, where this processor lacks it, the
// best below it) while it lives; for tests, on one thread at a time.
class ScopedPath {
 public:
  explicit ScopedPath(Path path);
  ~ScopedPath();
  ScopedPath(const ScopedPath&) = delete;
  ScopedPath& operator=(const ScopedPath&) = delete;

 private:
  int previous_;
};

template <class T, int N>
struct VectorOf {
  typedef T type __attribute__((vector_size(sizeof(T) * N)));
};
// N values of T as one vector of GCC's vector extensions.
template <class T, int N>
using Vector = typename VectorOf<T, N>::type;

// The baseline of the architecture: 128-bit vectors.
struct Baseline {
  static constexpr Path kPath = Path::kBaseline;
  static constexpr int kDoubles = 2;
#if defined(__aarch64__)
  static constexpr bool kFused = true;   // every 64-bit ARM has FMA
  static constexpr bool kRounds = true;  // and rounds doubles to whole numbers
#else
  static constexpr bool kFused = false;
  static constexpr bool kRounds = false;  // SSE2 does not: Truncate and Floor take longer
#endif
  using F64 = Vector<double, 2>;
  using M64 = Vector<int64_t, 2>;
  using I32 = Vector<int32_t, 2>;
};

#if defined(ONDUL_SIMD_AVX2)
// AVX2 with FMA: 256-bit vectors.
struct Avx2 {
  static constexpr Path kPath = Path::kAvx2;
  static constexpr int kDoubles = 4;
  static constexpr bool kFused = true;
  static constexpr bool kRounds = true;
  using F64 = Vector<double, 4>;
  using M64 = Vector<int64_t, 4>;
  using I32 = Vector<int32_t, 4>;
};

// AVX-512 F, BW, DQ and VL: 512-bit vectors, with every instruction of
// AVX2 on the narrower ones.
struct Avx512 {
  static constexpr Path kPath = Path::kAvx512;
  static constexpr int kDoubles = 8;
  static constexpr bool kFused = true;
  static constexpr bool kRounds = true;
  using F64 = Vector<double, 8>;
  using M64 = Vector<int64_t, 8>;
  using I32 = Vector<int32_t, 8>;
};
#endif

// Whether the path has the instructions of AVX2 (for vectors of 256 bits).
template <class Isa>
inline constexpr bool kHasAvx2 = static_cast<int>(Isa::kPath) >= static_cast<int>(Path::kAvx2);

#define ONDUL_SIMD_INLINE [[gnu::always_inline]] inline

#if defined(ONDUL_SIMD_X86_BUILTINS)
// The rounding argument of AVX-512's builtins: the mode in MXCSR, as every
// other path rounds.
inline constexpr int kCurrentRounding = 4;
#endif

// Unaligned loads and stores of whole vectors.
template <class V, class T>
ONDUL_SIMD_INLINE V Load(const T* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class V, class T>
ONDUL_SIMD_INLINE void Store(T* p, V v) {
  std::memcpy(p, &v, sizeof v);
}

// Every lane x (a broadcast: V{} + x would cost an addition and make -0 +0).
template <class V, class T>
ONDUL_SIMD_INLINE V Splat(T x) {
#if defined(ONDUL_SIMD_X86_BUILTINS)
  // GCC fills 512-bit vectors a lane at a time (a masked broadcast each);
  // the instruction broadcasts the lane of a 128-bit vector at once.
  if constexpr (sizeof(V) == 64) {
    const auto w = Splat<Vector<T, 16 / sizeof(T)>>(x);
    if constexpr (std::is_floating_point_v<T>)
      return (V)__builtin_ia32_broadcastsd512((Vector<double, 2>)w, Vector<double, 8>{}, -1);
    else if constexpr (sizeof(T) == 8)
      return (V)__builtin_ia32_pbroadcastq512((Vector<long long, 2>)w, Vector<long long, 8>{}, -1);
    else if constexpr (sizeof(T) == 4)
      return (V)__builtin_ia32_pbroadcastd512((Vector<int, 4>)w, Vector<int, 16>{}, -1);
    else
      return (V)__builtin_ia32_pbroadcastw512_mask((Vector<short, 8>)w, Vector<short, 32>{}, -1);
  }
#endif
  V v;
  for (std::size_t i = 0; i < sizeof(V) / sizeof(T); ++i) v[i] = x;
  return v;
}

// Whole numbers as doubles, exactly.
template <class Isa>
ONDUL_SIMD_INLINE typename Isa::F64 ToF64(typename Isa::I32 v) {
#if defined(ONDUL_SIMD_X86_BUILTINS)
  // GCC converts such vectors half by half; the instruction does it at once.
  if constexpr (Isa::kDoubles == 4) return __builtin_ia32_cvtdq2pd256(v);
  if constexpr (Isa::kDoubles == 8)
    return __builtin_ia32_cvtdq2pd512_mask(v, typename Isa::F64{}, -1);
#endif
  return __builtin_convertvector(v, typename Isa::F64);
}

// kDoubles samples as doubles.
template <class Isa>
ONDUL_SIMD_INLINE typename Isa::F64 LoadSamples(const int16_t* p) {
#if defined(ONDUL_SIMD_X86_BUILTINS)
  // GCC converts such lanes one at a time; the instructions do it at once.
  using I16 = Vector<int16_t, 8>;
  using W32 = Vector<int32_t, 4>;
  if constexpr (Isa::kDoubles == 8) {
    return __builtin_ia32_cvtdq2pd512_mask(__builtin_ia32_pmovsxwd256(Load<I16>(p)),
                                           typename Isa::F64{}, -1);
  } else if constexpr (Isa::kDoubles == 4) {
    const I16 four = (I16)Vector<int64_t, 2>{Load<Vector<int64_t, 1>>(p)[0], 0};
    return __builtin_ia32_cvtdq2pd256(__builtin_ia32_pmovsxwd128(four));
  } else {
    const I16 two = (I16)W32{Load<Vector<int32_t, 1>>(p)[0], 0, 0, 0};
    return __builtin_ia32_cvtdq2pd(
        __builtin_ia32_psradi128((W32)__builtin_ia32_punpcklwd128(two, two), 16));
  }
#else
  const auto wide =
      __builtin_convertvector(Load<Vector<int16_t, Isa::kDoubles>>(p), typename Isa::I32);
  return __builtin_convertvector(wide, typename Isa::F64);
#endif
}

// Lane by lane as TruncToInt32 (core/sample.h): toward zero; outside the
// 32-bit range, and for NaN, INT32_MIN.
template <class Isa>
ONDUL_SIMD_INLINE typename Isa::I32 TruncToInt32(typename Isa::F64 x) {
  using I32 = typename Isa::I32;
#if defined(ONDUL_SIMD_X86_BUILTINS)
  // The processor's own conversion answers exactly so.
  if constexpr (Isa::kDoubles == 8) {
    return __builtin_ia32_cvttpd2dq512_mask(x, I32{}, -1, kCurrentRounding);
  } else if constexpr (Isa::kDoubles == 4) {
    return (I32)__builtin_ia32_cvttpd2dq256(x);
  } else {
    const auto four = __builtin_ia32_cvttpd2dq(x);  // the two results, then zeros
    return __builtin_shufflevector(four, four, 0, 1);
  }
#else
  using M64 = typename Isa::M64;
  const M64 inside = (x > -2147483649.0) & (x < 2147483648.0);
  const I32 whole = __builtin_convertvector(inside ? x : 0.0, I32);
  return __builtin_convertvector(inside, I32) ? whole : INT32_MIN;
#endif
}

// x toward zero, exactly, in the lanes of magnitude below 2^31; any other
// lane gives a value of magnitude 2^31 or more, or NaN.
template <class Isa>
ONDUL_SIMD_INLINE typename Isa::F64 Truncate(typename Isa::F64 x) {
#if defined(ONDUL_SIMD_X86_BUILTINS)
  if constexpr (Isa::kDoubles == 4)
    return __builtin_ia32_roundpd256(x, 0x0B);  // toward zero, quiet
  if constexpr (Isa::kDoubles == 8)
    return __builtin_ia32_rndscalepd_mask(x, 0x0B, x, -1, kCurrentRounding);
#endif
#if defined(__aarch64__)
  if constexpr (Isa::kDoubles == 2) return vrndq_f64(x);
#endif
  return ToF64<Isa>(TruncToInt32<Isa>(x));
}

// x rounded down to a whole number, exactly, in the lanes of magnitude
// below 2^51.
template <class Isa>
ONDUL_SIMD_INLINE typename Isa::F64 Floor(typename Isa::F64 x) {
  using F64 = typename Isa::F64;
#if defined(ONDUL_SIMD_X86_BUILTINS)
  if constexpr (Isa::kDoubles == 4) return __builtin_ia32_roundpd256(x, 0x09);  // down, quiet
  if constexpr (Isa::kDoubles == 8)
    return __builtin_ia32_rndscalepd_mask(x, 0x09, x, -1, kCurrentRounding);
#endif
#if defined(__aarch64__)
  if constexpr (Isa::kDoubles == 2) return vrndmq_f64(x);
#endif
  // To nearest by the addition of 1.5 2^52, then one less where that went up.
  const F64 magic = Splat<F64>(0x1.8p52);
  const F64 nearest = (x + magic) - magic;
  return nearest > x ? nearest - 1.0 : nearest;
}

// The larger and the smaller of a and b lane by lane, for lanes that are
// not NaN (where a lane is NaN, either may be given).
template <class F>
ONDUL_SIMD_INLINE F Max(F a, F b) {
#if defined(ONDUL_SIMD_X86_BUILTINS)
  if constexpr (sizeof(F) == 64) return __builtin_ia32_maxpd512_mask(a, b, a, -1, kCurrentRounding);
  if constexpr (sizeof(F) == 32) return __builtin_ia32_maxpd256(a, b);
  if constexpr (sizeof(F) == 16) return __builtin_ia32_maxpd(a, b);
#endif
  return a > b ? a : b;
}
template <class F>
ONDUL_SIMD_INLINE F Min(F a, F b) {
#if defined(ONDUL_SIMD_X86_BUILTINS)
  if constexpr (sizeof(F) == 64) return __builtin_ia32_minpd512_mask(a, b, a, -1, kCurrentRounding);
  if constexpr (sizeof(F) == 32) return __builtin_ia32_minpd256(a, b);
  if constexpr (sizeof(F) == 16) return __builtin_ia32_minpd(a, b);
#endif
  return a < b ? a : b;
}

// The low 16 bits of each lane as a signed number (wrap-around).
template <class I>
ONDUL_SIMD_INLINE I SignExtend16(I v) {
  using U = Vector<uint32_t, sizeof(I) / sizeof(int32_t)>;
  return (I)((U)v << 16) >> 16;
}

// -1 in the 32-bit lanes whose values lie outside -32768..32767 (their low
// 16 bits, as stored, are not the value), 0 in the others: as Outside16 of
// core/sample.h lane by lane. Subtracted from a vector of counts, it counts
// the samples stored wrapped; CountOf adds those counts up.
template <class Isa, class I>
ONDUL_SIMD_INLINE I Outside16(I v) {
  // (unsigned) v + 32768 > 65535 as a comparison of signed lanes, both sides
  // moved by 2^31: an addition and a comparison. GCC folds the two back into
  // three instructions (a minimum and an equality) unless the limit is
  // hidden from it, as the empty asm does on x86.
  using U = Vector<uint32_t, sizeof(I) / sizeof(int32_t)>;
  const I moved = (I)((U)v + 0x80008000u);
  I limit = Splat<I>(static_cast<int32_t>(0x8000FFFFu));
#if defined(ONDUL_SIMD_X86_BUILTINS)
  if constexpr (sizeof(I) == 16 || (sizeof(I) == 32 && kHasAvx2<Isa>)) __asm__("" : "+x"(limit));
#endif
  return moved > limit;
}
template <class I>
ONDUL_SIMD_INLINE int64_t CountOf(I counts) {
  int64_t total = 0;
  for (std::size_t i = 0; i < sizeof(I) / sizeof(counts[0]); ++i) total += counts[i];
  return total;
}

// Counts the samples stored wrapped from masks of 16-bit lanes that say,
// -1, which were stored as they were: a step adds one vector of them, in
// 16-bit lanes carried into the total before they can overflow.
template <class I16>
class KeptCounter {
 public:
  static constexpr int kLanes = sizeof(I16) / sizeof(int16_t);
  ONDUL_SIMD_INLINE void Add(I16 kept) {
    kept_ += kept;
    if (++steps_ == kCarryEvery) Carry();
  }
  // Two vectors of masks in one step.
  ONDUL_SIMD_INLINE void Add(I16 kept, I16 more) {
    kept_ += kept + more;
    if ((steps_ += 2) >= kCarryEvery - 1) Carry();
  }
  // The lanes added that were not kept.
  ONDUL_SIMD_INLINE int64_t Wrapped() {
    Carry();
    return wrapped_;
  }

 private:
  static constexpr int kCarryEvery = 32767;  // -1s a 16-bit lane can hold
  ONDUL_SIMD_INLINE void Carry() {
    wrapped_ += int64_t{steps_} * kLanes + CountOf(kept_);
    kept_ = I16{};
    steps_ = 0;
  }
  I16 kept_{};
  int steps_ = 0;
  int64_t wrapped_ = 0;
};

// The lanes of a, then those of b, as one vector twice as wide.
template <class I>
ONDUL_SIMD_INLINE auto Join(I a, I b) {
  constexpr int n = sizeof(I) / sizeof(a[0]);
  if constexpr (n == 2) return __builtin_shufflevector(a, b, 0, 1, 2, 3);
  if constexpr (n == 4) return __builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7);
  if constexpr (n == 8)
    return __builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  if constexpr (n == 16)
    return __builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                   17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
}

// The low 16 bits of the lanes of a, then of b, as one vector of 16-bit
// lanes: wrap-around.
template <class Isa, class I>
ONDUL_SIMD_INLINE auto Narrow16(I a, I b) {
  constexpr int n = sizeof(I) / sizeof(int32_t);
  using Both = Vector<int32_t, 2 * n>;
  using Narrow = Vector<int16_t, 2 * n>;
#if defined(ONDUL_SIMD_X86_BUILTINS)
  // GCC narrows such vectors lane by lane or across the whole register; a
  // pack of the two, each value first brought into the 16-bit range, does
  // it directly (packus with AVX2, the signed pack of SSE2 otherwise);
  // AVX-512 keeps the low 16 bits of 16 lanes in one instruction.
  if constexpr (n == 8 && Isa::kPath == Path::kAvx512) {
    return (Narrow)__builtin_ia32_pmovdw512_mask(Join(a, b), Vector<short, 16>{}, -1);
  } else if constexpr (n == 8) {
    const auto packed = __builtin_ia32_packusdw256(a & 0xFFFF, b & 0xFFFF);
    return (Narrow)__builtin_ia32_permdi256((Vector<long long, 4>)packed, 0xD8);
  } else if constexpr (n == 4 && kHasAvx2<Isa>) {
    return (Narrow)__builtin_ia32_packusdw128(a & 0xFFFF, b & 0xFFFF);
  } else if constexpr (n == 4) {
    return (Narrow)__builtin_ia32_packssdw128(SignExtend16(a), SignExtend16(b));
  } else if constexpr (n == 2) {
    const Vector<int32_t, 4> low = SignExtend16(__builtin_shufflevector(a, b, 0, 1, 2, 3));
    const auto packed = (Vector<int64_t, 2>)__builtin_ia32_packssdw128(low, low);
    return (Narrow)Vector<int64_t, 1>{packed[0]};
  }
#endif
  Both both;
  std::memcpy(&both, &a, sizeof a);
  std::memcpy(reinterpret_cast<char*>(&both) + sizeof a, &b, sizeof b);
  return __builtin_convertvector(both, Narrow);
}

// Narrow16, and in *kept -1 in each 16-bit lane whose wrapped value equals
// the value clipped to the 16-bit range, 0 in the others (the lanes of *kept
// in an order of the path's own): the wrapping pack compared with a
// saturating one. That is every lane within the range, and for values of
// magnitude below 98303 none outside it (beyond, those congruent to 32767
// or -32768 modulo 65536 agree as well).
template <class Isa, class I>
ONDUL_SIMD_INLINE auto Narrow16(I a, I b, decltype(Narrow16<Isa>(a, b))* kept) {
  constexpr int n = sizeof(I) / sizeof(int32_t);
  using Narrow = Vector<int16_t, 2 * n>;
#if defined(ONDUL_SIMD_X86_BUILTINS)
  if constexpr (n == 8) {
    const auto packed = __builtin_ia32_packusdw256(a & 0xFFFF, b & 0xFFFF);
    *kept = (Narrow)((Narrow)packed == (Narrow)__builtin_ia32_packssdw256(a, b));
    return (Narrow)__builtin_ia32_permdi256((Vector<long long, 4>)packed, 0xD8);
  } else if constexpr (n == 4) {
    Narrow packed;
    if constexpr (kHasAvx2<Isa>)
      packed = (Narrow)__builtin_ia32_packusdw128(a & 0xFFFF, b & 0xFFFF);
    else
      packed = (Narrow)__builtin_ia32_packssdw128(SignExtend16(a), SignExtend16(b));
    *kept = (Narrow)(packed == (Narrow)__builtin_ia32_packssdw128(a, b));
    return packed;
  }
#endif
  using Both = Vector<int32_t, 2 * n>;
  Both both;
  std::memcpy(&both, &a, sizeof a);
  std::memcpy(reinterpret_cast<char*>(&both) + sizeof a, &b, sizeof b);
  const Narrow packed = __builtin_convertvector(both, Narrow);
  const Both clipped = both < INT16_MIN ? INT16_MIN : (both > INT16_MAX ? INT16_MAX : both);
  *kept = (Narrow)(packed == __builtin_convertvector(clipped, Narrow));
  return packed;
}

// The lanes of a, then of b, clipped to the 16-bit range, as one vector of
// 16-bit lanes in the order of Narrow16 (a saturating pack).
template <class Isa, class I>
ONDUL_SIMD_INLINE auto Saturate16(I a, I b) {
#if defined(ONDUL_SIMD_X86_BUILTINS)
  constexpr int n = sizeof(I) / sizeof(int32_t);
  using Narrow = Vector<int16_t, 2 * n>;
  if constexpr (n == 8) {
    const auto packed = __builtin_ia32_packssdw256(a, b);
    return (Narrow)__builtin_ia32_permdi256((Vector<long long, 4>)packed, 0xD8);
  }
  if constexpr (n == 4) return (Narrow)__builtin_ia32_packssdw128(a, b);
#endif
  const I low = Splat<I>(INT16_MIN), high = Splat<I>(INT16_MAX);
  return Narrow16<Isa>(a < low ? low : (a > high ? high : a),
                       b < low ? low : (b > high ? high : b));
}

// Whether any bit of v is set.
template <class Isa, class V>
ONDUL_SIMD_INLINE bool AnyBit(V v) {
#if defined(ONDUL_SIMD_X86_BUILTINS)
  using Bytes = Vector<char, sizeof(V)>;
  if constexpr (sizeof(V) == 32 && kHasAvx2<Isa>)
    return __builtin_ia32_pmovmskb256((Bytes)(v != 0)) != 0;
  if constexpr (sizeof(V) == 16) return __builtin_ia32_pmovmskb128((Bytes)(v != 0)) != 0;
#endif
  uint64_t words[sizeof(V) / 8], any = 0;
  std::memcpy(words, &v, sizeof v);
  for (const uint64_t w : words) any |= w;
  return any != 0;
}

// The lanes of a, then of b, as one vector of 16-bit lanes, for values
// that lie within the 16-bit range already (others are clipped).
template <class Isa, class I>
ONDUL_SIMD_INLINE auto Pack16(I a, I b) {
#if defined(ONDUL_SIMD_X86_BUILTINS)
  if constexpr (sizeof(I) == 4 * sizeof(int32_t))
    return (Vector<int16_t, 8>)__builtin_ia32_packssdw128(a, b);
#endif
  return Narrow16<Isa>(a, b);
}

// The low 16 bits of each lane, stored as kDoubles samples: wrap-around.
template <class Isa>
ONDUL_SIMD_INLINE void StoreLow16(int16_t* p, typename Isa::I32 v) {
  Store(p, __builtin_convertvector(v, Vector<int16_t, Isa::kDoubles>));
}

// The same for two vectors, a's lanes first: 2 kDoubles samples.
template <class Isa>
ONDUL_SIMD_INLINE void StoreLow16(int16_t* p, typename Isa::I32 a, typename Isa::I32 b) {
  Store(p, Narrow16<Isa>(a, b));
}

// Counts in lanes of the samples StoreLow16 of two vectors wraps.
template <class Isa>
using WrapCounts = Vector<int32_t, 2 * Isa::kDoubles>;

// StoreLow16 of two vectors, counting in the lanes of wrapped the values
// outside the 16-bit range (CountOf adds them up): the two vectors joined
// into one, tested at once.
template <class Isa>
ONDUL_SIMD_INLINE void StoreLow16(int16_t* p, typename Isa::I32 a, typename Isa::I32 b,
                                  WrapCounts<Isa>& wrapped) {
#if defined(ONDUL_SIMD_X86_BUILTINS)
  if constexpr (Isa::kPath == Path::kAvx512) {
    // Outside16 as a mask register (GCC lowers a comparison of 512-bit
    // vectors lane by lane), and 1 added in its lanes.
    const auto both = Join(a, b);
    using W = std::remove_const_t<decltype(both)>;
    const auto moved = (W)((Vector<uint32_t, 16>)both + 0x8000u);
    const auto outside = __builtin_ia32_ucmpd512_mask(moved, Splat<W>(0xFFFF), 6, -1);  // >
    wrapped = __builtin_ia32_psubd512_mask(wrapped, Splat<W>(-1), wrapped, outside);
    Store(p, Narrow16<Isa>(a, b));
    return;
  }
#endif
  wrapped -= Outside16<Isa>(Join(a, b));
  Store(p, Narrow16<Isa>(a, b));
}

// StoreLow16 of four vectors, a's lanes first: 4 kDoubles samples, with the
// lanes kept counted by a KeptCounter, for values of magnitude below 98303
// (see Narrow16 with kept). With AVX2 the four are joined in pairs into
// two vectors whose wrapping and saturating packs come out in the order
// stored: one comparison and one subtraction count 16 samples.
template <class Isa>
using Kept4 = KeptCounter<Vector<int16_t, 4 * Isa::kDoubles>>;
template <class Isa>
ONDUL_SIMD_INLINE void StoreLow16(int16_t* p, typename Isa::I32 a, typename Isa::I32 b,
                                  typename Isa::I32 c, typename Isa::I32 d, Kept4<Isa>& kept) {
  using I16 = Vector<int16_t, 4 * Isa::kDoubles>;
#if defined(ONDUL_SIMD_X86_BUILTINS)
  if constexpr (Isa::kPath == Path::kAvx2) {
    // Joined by an insertion into the upper half alone (GCC's own join
    // first clears the upper half with a move of its own).
    using Q = Vector<long long, 4>;
    using H = Vector<long long, 2>;
    const auto join = [](Vector<int32_t, 4> low, Vector<int32_t, 4> high) {
      return (Vector<int32_t, 8>)__builtin_ia32_insert128i256(
          (Q)__builtin_ia32_si256_si((Vector<int32_t, 4>)low), (H)high, 1);
    };
    const Vector<int32_t, 8> ac = join(a, c), bd = join(b, d);
    const I16 packed = (I16)__builtin_ia32_packusdw256(ac & 0xFFFF, bd & 0xFFFF);
    kept.Add((I16)(packed == (I16)__builtin_ia32_packssdw256(ac, bd)));
    Store(p, packed);
    return;
  }
#endif
  Vector<int16_t, 2 * Isa::kDoubles> low_kept, high_kept;
  const auto low = Narrow16<Isa>(a, b, &low_kept), high = Narrow16<Isa>(c, d, &high_kept);
  kept.Add((I16)Join(low_kept, high_kept));
  Store(p, (I16)Join(low, high));
}

// Whether every one of the n samples at p lies within -limit..limit (limit
// at least 0): the largest and the smallest of a vector of 16-bit lanes
// (4 kDoubles) at a time, two steps a vector, for a kernel to learn before
// it runs that a block of its samples cannot wrap and need not be counted.
// With kDown the vectors are read from the end back, in the order of a
// kernel that runs so (the processor's prefetch follows one direction).
template <class Isa, bool kDown = false>
ONDUL_SIMD_INLINE bool Within(const int16_t* p, std::size_t n, int16_t limit) {
  constexpr std::size_t kLanes = 4 * Isa::kDoubles;
  using I16 = Vector<int16_t, kLanes>;
  I16 high = Splat<I16>(int16_t{0}), low = high;
  const std::size_t whole = n - n % kLanes;
  for (std::size_t i = 0; i < whole; i += kLanes) {
    const I16 x = Load<I16>(p + (kDown ? n - kLanes - i : i));
    high = x > high ? x : high;
    low = x < low ? x : low;
  }
  bool within = !AnyBit<Isa>((high > limit) | (low < static_cast<int16_t>(-limit)));
  for (std::size_t i = kDown ? 0 : whole; i < (kDown ? n - whole : n); ++i)
    within &= p[i] <= limit && p[i] >= -limit;
  return within;
}

// Counts the lanes that masks of 16-bit lanes (-1) set, in 16-bit lanes
// carried into the total before they can overflow.
template <class I16>
class LaneCounter {
 public:
  ONDUL_SIMD_INLINE void Add(I16 set) {
    lanes_ -= set;
    if (++steps_ == kCarryEvery) Carry();
  }
  // Two vectors of masks in one step.
  ONDUL_SIMD_INLINE void Add(I16 set, I16 more) {
    lanes_ -= set + more;
    if ((steps_ += 2) >= kCarryEvery - 1) Carry();
  }
  ONDUL_SIMD_INLINE int64_t Total() {
    Carry();
    return total_;
  }

 private:
  static constexpr int kCarryEvery = 32767;
  ONDUL_SIMD_INLINE void Carry() {
    total_ += CountOf(lanes_);
    lanes_ = I16{};
    steps_ = 0;
  }
  I16 lanes_{};
  int steps_ = 0;
  int64_t total_ = 0;
};

// Calls step(i) for i from *at by stride while i + stride <= n, leaving *at
// after the last, and answers how many lanes the masks of 16-bit lanes
// that it answers set: each lane -1 per mask, as many as kMasks masks
// added up in one answer. They are subtracted from 16-bit lanes in runs
// of at most 32767 -1s a lane, each run an inner loop with no test but its
// end.
template <class I16, int kMasks = 1, class Step>
ONDUL_SIMD_INLINE int64_t CountLanes(std::size_t* at, std::size_t n, std::size_t stride,
                                     Step step) {
  constexpr std::size_t kRun = 32767 / kMasks;
  int64_t total = 0;
  std::size_t i = *at;
  while (i + stride <= n) {
    const std::size_t steps = std::min((n - i) / stride, kRun);
    I16 lanes{};
    for (std::size_t k = 0; k < steps; ++k, i += stride) lanes -= step(i);
    total += CountOf(lanes);
  }
  *at = i;
  return total;
}

// a + b in 16-bit lanes clipped to the 16-bit range: a saturating sum,
// which is the wrapping sum's value exactly where that did not wrap.
template <class Isa, class I16>
ONDUL_SIMD_INLINE I16 AddSaturating16(I16 a, I16 b) {
#if defined(ONDUL_SIMD_X86_BUILTINS)
  if constexpr (sizeof(I16) == 32 && kHasAvx2<Isa>)
    return (I16)__builtin_ia32_paddsw256((Vector<short, 16>)a, (Vector<short, 16>)b);
  if constexpr (sizeof(I16) == 16)
    return (I16)__builtin_ia32_paddsw128((Vector<short, 8>)a, (Vector<short, 8>)b);
#endif
#if defined(__aarch64__)
  if constexpr (sizeof(I16) == 16) return (I16)vqaddq_s16((int16x8_t)a, (int16x8_t)b);
#endif
  constexpr int n = sizeof(I16) / sizeof(int16_t);
  using I32 = Vector<int32_t, n>;
  const I32 sum = __builtin_convertvector(a, I32) + __builtin_convertvector(b, I32);
  return __builtin_convertvector(sum < INT16_MIN ? INT16_MIN : (sum > INT16_MAX ? INT16_MAX : sum),
                                 I16);
}

// a + b in 16-bit lanes with wrap-around, as WrapAdd does, and in *kept -1
// in the lanes whose sums did not wrap (for a KeptCounter).
template <class Isa, class I16>
ONDUL_SIMD_INLINE I16 AddWrapping16(I16 a, I16 b, I16* kept) {
  using U16 = Vector<uint16_t, sizeof(I16) / sizeof(int16_t)>;
  const I16 sum = (I16)((U16)a + (U16)b);
  *kept = (I16)(sum == AddSaturating16<Isa>(a, b));
  return sum;
}

// 2 kDoubles samples as 32-bit whole numbers: one vector of the path.
template <class Isa>
ONDUL_SIMD_INLINE Vector<int32_t, 2 * Isa::kDoubles> LoadWide16(const int16_t* p) {
#if defined(ONDUL_SIMD_X86_BUILTINS)
  using I16 = Vector<int16_t, 8>;
  using W32 = Vector<int32_t, 4>;
  // GCC widens such vectors half by half; the instructions do it at once.
  if constexpr (Isa::kDoubles == 4) return __builtin_ia32_pmovsxwd256(Load<I16>(p));
  if constexpr (Isa::kDoubles == 2) {
    const I16 x = (I16)Vector<int64_t, 2>{Load<Vector<int64_t, 1>>(p)[0], 0};
    return __builtin_ia32_psradi128((W32)__builtin_ia32_punpcklwd128(x, x), 16);
  }
#endif
  return __builtin_convertvector(Load<Vector<int16_t, 2 * Isa::kDoubles>>(p),
                                 Vector<int32_t, 2 * Isa::kDoubles>);
}

// The lesser and the greater of 16-bit lanes, lane by lane; and counts
// with 1 added in the lanes where v is a or b. (GCC lowers comparisons of
// 512-bit vectors lane by lane; AVX-512 BW does them into mask registers.)
template <class I16>
ONDUL_SIMD_INLINE I16 Min16(I16 a, I16 b) {
#if defined(ONDUL_SIMD_X86_BUILTINS)
  if constexpr (sizeof(I16) == 64) return __builtin_ia32_pminsw512_mask(a, b, a, -1);
#endif
  return a < b ? a : b;
}
template <class I16>
ONDUL_SIMD_INLINE I16 Max16(I16 a, I16 b) {
#if defined(ONDUL_SIMD_X86_BUILTINS)
  if constexpr (sizeof(I16) == 64) return __builtin_ia32_pmaxsw512_mask(a, b, a, -1);
#endif
  return a > b ? a : b;
}
template <class I16>
ONDUL_SIMD_INLINE I16 CountEqual16(I16 counts, I16 v, int16_t a, int16_t b) {
#if defined(ONDUL_SIMD_X86_BUILTINS)
  if constexpr (sizeof(I16) == 64) {
    const auto equal = __builtin_ia32_pcmpeqw512_mask(v, Splat<I16>(a), -1) |
                       __builtin_ia32_pcmpeqw512_mask(v, Splat<I16>(b), -1);
    return __builtin_ia32_psubw512_mask(counts, Splat<I16>(int16_t{-1}), counts, equal);
  }
#endif
  return counts - ((v == a) | (v == b));  // a true lane is -1
}

// The sums of adjacent 16-bit lanes, (v[0] + v[1], v[2] + v[3], ...), as
// 32-bit lanes: exact.
template <class I16>
ONDUL_SIMD_INLINE auto SumPairs16(I16 v) {
  constexpr int n = sizeof(I16) / sizeof(int16_t);
  using I32 = Vector<int32_t, n / 2>;
#if defined(ONDUL_SIMD_X86_BUILTINS)
  // A multiply by one and add of pairs: one instruction.
  if constexpr (n == 32)
    return (I32)__builtin_ia32_pmaddwd512_mask(v, Splat<I16>(int16_t{1}), I32{}, -1);
  if constexpr (n == 16) return (I32)__builtin_ia32_pmaddwd256(v, Splat<I16>(int16_t{1}));
  if constexpr (n == 8) return (I32)__builtin_ia32_pmaddwd128(v, Splat<I16>(int16_t{1}));
#endif
#if defined(__aarch64__)
  if constexpr (n == 8) return (I32)vpaddlq_s16((int16x8_t)v);
#endif
  I32 r;
  for (int i = 0; i < n / 2; ++i) r[i] = int32_t{v[2 * i]} + v[2 * i + 1];
  return r;
}

// acc with the squares of the 16-bit lanes of v added, exactly, in 64-bit
// lanes: the lanes' total grows by the sum of the squares (which lane takes
// which square is the path's own).
template <class U64, class I16>
ONDUL_SIMD_INLINE U64 AddSquares16(U64 acc, I16 v) {
  constexpr int n = sizeof(I16) / sizeof(int16_t);
  static_assert(sizeof(U64) == sizeof(I16), "as many bytes of sums as of samples");
#if defined(ONDUL_SIMD_X86_BUILTINS)
  // Pairs of squares in 32 bits: at most 2 * 2^30, exact when read unsigned;
  // each 64-bit lane holds two of them.
  if constexpr (n == 32 || n == 16 || n == 8) {
    U64 pairs;
    if constexpr (n == 32)
      pairs = (U64)__builtin_ia32_pmaddwd512_mask(v, v, Vector<int, 16>{}, -1);
    else if constexpr (n == 16)
      pairs = (U64)__builtin_ia32_pmaddwd256(v, v);
    else
      pairs = (U64)__builtin_ia32_pmaddwd128(v, v);
    return acc + (pairs & 0xFFFFFFFFu) + (pairs >> 32);
  }
#endif
#if defined(__aarch64__)
  if constexpr (n == 8) {
    const int16x8_t x = (int16x8_t)v;
    const uint32x4_t low = vreinterpretq_u32_s32(vmull_s16(vget_low_s16(x), vget_low_s16(x)));
    const uint32x4_t high = vreinterpretq_u32_s32(vmull_high_s16(x, x));
    return (U64)vpadalq_u32(vpadalq_u32((uint64x2_t)acc, low), high);
  }
#endif
  constexpr int m = n / 4;
  for (int i = 0; i < n; ++i) acc[i % m] += static_cast<uint64_t>(int32_t{v[i]} * v[i]);
  return acc;
}

// |v| of 32-bit lanes (INT32_MIN stays INT32_MIN), and q negated where p
// is negative (and 0 where p is 0).
template <class I>
ONDUL_SIMD_INLINE I AbsInt(I v) {
#if defined(ONDUL_SIMD_X86_BUILTINS)
  if constexpr (sizeof(I) == 32) return __builtin_ia32_pabsd256(v);
#endif
  const I sign = v >> 31;
  return (v ^ sign) - sign;
}
template <class I>
ONDUL_SIMD_INLINE I SignOf(I q, I p) {
#if defined(ONDUL_SIMD_X86_BUILTINS)
  if constexpr (sizeof(I) == 32) return __builtin_ia32_psignd256(q, p);
#endif
  const I sign = p >> 31;
  return p == 0 ? I{} : (q ^ sign) - sign;
}

// The lanes of x moved up by one, the last lane of below in lane 0:
// (below[n - 1], x[0], ..., x[n - 2]).
template <class F>
ONDUL_SIMD_INLINE F ShiftInLast(F below, F x) {
  if constexpr (sizeof(F) == 2 * sizeof(double))
    return __builtin_shufflevector(below, x, 1, 2);
  else if constexpr (sizeof(F) == 4 * sizeof(double))
    return __builtin_shufflevector(below, x, 3, 4, 5, 6);
  else
    return __builtin_shufflevector(below, x, 7, 8, 9, 10, 11, 12, 13, 14);
}

// Whether any lane of a mask is set; one bit per lane, lane 0 lowest.
template <class M>
ONDUL_SIMD_INLINE int LaneBits(M mask);
template <class M>
ONDUL_SIMD_INLINE bool Any(M mask) {
  constexpr int n = sizeof(M) / sizeof(int64_t);
#if defined(ONDUL_SIMD_X86_BUILTINS)
  return LaneBits(mask) != 0;
#endif
  int64_t any = 0;
  for (int i = 0; i < n; ++i) any |= mask[i];
  return any != 0;
}
template <class M>
ONDUL_SIMD_INLINE int LaneBits(M mask) {
  constexpr int n = sizeof(M) / sizeof(int64_t);
#if defined(ONDUL_SIMD_X86_BUILTINS)
  using F = Vector<double, n>;
  if constexpr (n == 2) return __builtin_ia32_movmskpd((F)mask);
  if constexpr (n == 4) return __builtin_ia32_movmskpd256((F)mask);
  if constexpr (n == 8)
    return __builtin_ia32_cvtq2mask512((Vector<long long, 8>)mask);  // AVX-512 DQ
#endif
  int bits = 0;
  for (int i = 0; i < n; ++i) bits |= (mask[i] < 0) << i;
  return bits;
}

// One bit per lane of a mask of 32-bit lanes, lane 0 lowest.
template <class Isa, class I>
ONDUL_SIMD_INLINE int LaneBits32(I mask) {
  constexpr int n = sizeof(I) / sizeof(int32_t);
#if defined(ONDUL_SIMD_X86_BUILTINS)
  if constexpr (n == 8 && kHasAvx2<Isa>) return __builtin_ia32_movmskps256((Vector<float, 8>)mask);
  if constexpr (n == 4) return __builtin_ia32_movmskps((Vector<float, 4>)mask);
#endif
  int bits = 0;
  for (int i = 0; i < n; ++i) bits |= (mask[i] < 0) << i;
  return bits;
}

// One bit per lane of doubles, lane 0 lowest: where a > b, where x is NaN;
// and of 64-bit lanes where m is not 0. GCC lowers the comparisons of
// 512-bit vectors lane by lane (AVX-512 compares into mask registers, which
// its vector extensions do not use); the instructions do them at once.
template <class F>
ONDUL_SIMD_INLINE int BitsGreater(F a, F b) {
#if defined(ONDUL_SIMD_X86_BUILTINS)
  if constexpr (sizeof(F) == 64)
    return __builtin_ia32_cmppd512_mask(a, b, 0x1E, -1, kCurrentRounding);  // >, quiet
#endif
  return LaneBits(a > b);
}
template <class F>
ONDUL_SIMD_INLINE int BitsNaN(F x) {
#if defined(ONDUL_SIMD_X86_BUILTINS)
  if constexpr (sizeof(F) == 64)
    return __builtin_ia32_cmppd512_mask(x, x, 0x03, -1, kCurrentRounding);  // unordered
#endif
  return LaneBits(x != x);
}
template <class M>
ONDUL_SIMD_INLINE int BitsNonzero(M m) {
#if defined(ONDUL_SIMD_X86_BUILTINS)
  if constexpr (sizeof(M) == 64) {
    const auto q = (Vector<long long, 8>)m;
    return __builtin_ia32_ptestmq512(q, q, -1);
  }
#endif
  return LaneBits(m != 0);
}

// a * b + c rounded once: only on paths with Isa::kFused.
template <class Isa>
ONDUL_SIMD_INLINE typename Isa::F64 Fma(typename Isa::F64 a, typename Isa::F64 b,
                                        typename Isa::F64 c) {
  static_assert(Isa::kFused, "this path has no fused multiply-add");
#if defined(ONDUL_SIMD_X86_BUILTINS)
  if constexpr (Isa::kDoubles == 4) return __builtin_ia32_vfmaddpd256(a, b, c);
  if constexpr (Isa::kDoubles == 8)
    return __builtin_ia32_vfmaddpd512_mask(a, b, c, -1, kCurrentRounding);
#endif
#if defined(__aarch64__)
  if constexpr (Isa::kDoubles == 2) return vfmaq_f64(c, a, b);
#endif
  typename Isa::F64 r;
  for (int i = 0; i < Isa::kDoubles; ++i) r[i] = std::fma(a[i], b[i], c[i]);
  return r;
}

// base[index] in every lane.
template <class Isa>
ONDUL_SIMD_INLINE typename Isa::F64 Gather(const double* base, typename Isa::I32 index) {
  typename Isa::F64 r;
#if defined(ONDUL_SIMD_X86_BUILTINS)
  if constexpr (Isa::kDoubles == 4) {
    const typename Isa::F64 all = (typename Isa::F64)(typename Isa::M64{} - 1);
    return __builtin_ia32_gathersiv4df(typename Isa::F64{}, base, index, all, 8);
  }
#endif
  for (int i = 0; i < Isa::kDoubles; ++i) r[i] = base[index[i]];
  return r;
}

#if defined(ONDUL_SIMD_X86_BUILTINS)
// glibc's vector exp and log for AVX2, and exp for AVX-512 (libmvec):
// within a few units in the last place of the scalar functions, not always
// equal to them.
extern "C" {
__attribute__((target("avx2"))) Avx2::F64 _ZGVdN4v_exp(Avx2::F64 x);
__attribute__((target("avx2"))) Avx2::F64 _ZGVdN4v_log(Avx2::F64 x);
__attribute__((target("avx512f"))) Avx512::F64 _ZGVeN8v_exp(Avx512::F64 x);
}
#endif

// exp and log of every lane: on AVX2 those of libmvec, and its exp on
// AVX-512, so that a kernel using them checks each result against their
// error; elsewhere the scalar functions themselves.
template <class Isa>
ONDUL_SIMD_INLINE typename Isa::F64 Exp(typename Isa::F64 x) {
#if defined(ONDUL_SIMD_X86_BUILTINS)
  if constexpr (Isa::kPath == Path::kAvx2) return _ZGVdN4v_exp(x);
  if constexpr (Isa::kPath == Path::kAvx512) return _ZGVeN8v_exp(x);
#endif
  for (int i = 0; i < Isa::kDoubles; ++i) x[i] = std::exp(x[i]);
  return x;
}
template <class Isa>
ONDUL_SIMD_INLINE typename Isa::F64 Log(typename Isa::F64 x) {
#if defined(ONDUL_SIMD_X86_BUILTINS)
  if constexpr (Isa::kPath == Path::kAvx2) return _ZGVdN4v_log(x);
#endif
  for (int i = 0; i < Isa::kDoubles; ++i) x[i] = std::log(x[i]);
  return x;
}

// |x| lane by lane.
template <class F>
ONDUL_SIMD_INLINE F Abs(F x) {
  using M = Vector<int64_t, sizeof(F) / sizeof(double)>;
  return (F)((M)x & INT64_MAX);
}

// The lanes where truncating p toward zero, t, gives the same as truncating
// any value within size * 2^-36 of p, and |p| < limit (2^31 unless given):
// as TruncatesAlike (core/sample.h) for one value, with the error's size
// given. A limit of 32768 leaves out every lane that truncates outside the
// 16-bit range, with those that truncate to -32768.
template <class F>
ONDUL_SIMD_INLINE auto TruncatesAlike(F p, F t, F size, double limit = 0x1p31) {
  const F margin = size * 0x1p-36, fraction = Abs(p - t);
#if defined(ONDUL_SIMD_X86_BUILTINS)
  if constexpr (sizeof(F) == 64) {  // compared into mask registers (>=, <, <: quiet)
    const auto alike =
        __builtin_ia32_cmppd512_mask(fraction, margin, 0x1D, -1, kCurrentRounding) &
        __builtin_ia32_cmppd512_mask(fraction + margin, Splat<F>(1.0), 0x11, -1, kCurrentRounding) &
        __builtin_ia32_cmppd512_mask(Abs(p), Splat<F>(limit), 0x11, -1, kCurrentRounding);
    return (Vector<int64_t, 8>)__builtin_ia32_cvtmask2q512(alike);
  }
#endif
  return (fraction >= margin) & (fraction + margin < 1.0) & (Abs(p) < limit);
}

// The forms of one kernel. Kernel::Run<Isa> is the vector template;
// Kernel::kBaseline (true unless the kernel says otherwise) whether its
// baseline form is worth taking over the plain one.
template <class Kernel, class Sig>
struct Forms;
template <class Kernel, class R, class... A>
struct Forms<Kernel, R(A...)> {
  static R OnBaseline(A... a) { return Kernel::template Run<Baseline>(a...); }
#if defined(ONDUL_SIMD_AVX2)
  __attribute__((target("avx2,fma"))) static R OnAvx2(A... a) {
    return Kernel::template Run<Avx2>(a...);
  }
  __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl,avx2,fma"))) static R OnAvx512(A... a) {
    return Kernel::template Run<Avx512>(a...);
  }
#endif
};

template <class Kernel>
constexpr bool TakesBaseline() {
  if constexpr (requires { Kernel::kBaseline; })
    return Kernel::kBaseline;
  else
    return true;
}

// Kernel::kAvx512 (false unless the kernel says otherwise): whether its
// AVX-512 form is worth taking over the AVX2 one.
template <class Kernel>
constexpr bool TakesAvx512() {
  if constexpr (requires { Kernel::kAvx512; })
    return Kernel::kAvx512;
  else
    return false;
}

// The function the active path takes: Kernel's form for it, or plain.
template <class Kernel, class R, class... A>
R (*Pick(R (*plain)(A...)))
(A...) {
  using F = Forms<Kernel, R(A...)>;
  switch (Active()) {
#if defined(ONDUL_SIMD_AVX2)
    case Path::kAvx512:
      if constexpr (TakesAvx512<Kernel>()) return F::OnAvx512;
      return F::OnAvx2;
    case Path::kAvx2: return F::OnAvx2;
#endif
    case Path::kBaseline:
      if constexpr (TakesBaseline<Kernel>()) return F::OnBaseline;
      return plain;
    default: return plain;
  }
}

}  // namespace ondul::simd

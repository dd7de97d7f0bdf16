// The library's own memory: trac blocks, the registry's bookkeeping and the
// work blocks a call obtains for itself and releases before it returns.
//
// Obtaining memory never throws. A refusal comes back as null, and the
// caller answers it: ErrorCode 105 for a trac (its bookkeeping included),
// 107 for work memory. The throwing forms (new, std::string, containers with
// the default allocator) are not used for any of it: under the address
// sanitizer their failure ends the process instead of throwing.
//
// Every block is counted while it is live, against a limit that tests set
// to make the library's memory run out where they choose, in any build.
// While a call into one of the libraries under the package holds a claim
// on the room it needs (core/headroom.h), a block is had only beside it.
#pragma once

#include <cstddef>
#include <limits>
#include <type_traits>

namespace ondul {

// Uninitialised or zero-filled memory of the given size; null when refused.
void* TryAllocate(std::size_t bytes) noexcept;
void* TryAllocateZeroed(std::size_t bytes) noexcept;
// Gives back a block of TryAllocate or TryAllocateZeroed, with its size.
void Deallocate(void* block, std::size_t bytes) noexcept;

// Counts memory obtained some other way (a mapping) in and out: false when
// it would pass the limit, or take the room that a call into a library has
// claimed (core/headroom.h), and then it must not be obtained.
bool CountIn(std::size_t bytes) noexcept;
void CountOut(std::size_t bytes) noexcept;

// The most bytes of the library's memory that may be live at once.
// Unlimited unless the environment variable ONDUL_TEST_MEMORY_LIMIT gives a
// number of bytes when the library first allocates, or a test sets it.
void SetMemoryLimit(std::size_t bytes) noexcept;
std::size_t MemoryLimit() noexcept;
std::size_t LiveBytes() noexcept;

// An array of count values of T in work memory, released with its owner
// (or at reset). Test it before use: false when the memory was refused, and
// when empty (made with no count, reset or moved from). A move hands the
// block over, so that an owner of longer life (a plan) can take it.
template <class T>
class WorkArray {
  static_assert(std::is_trivial_v<T>, "work memory holds plain values, never constructed");

 public:
  WorkArray() noexcept = default;
  explicit WorkArray(std::size_t count) noexcept
      : bytes_(count <= std::numeric_limits<std::size_t>::max() / sizeof(T) ? count * sizeof(T)
                                                                            : 0),
        data_(bytes_ / sizeof(T) == count ? static_cast<T*>(TryAllocate(bytes_)) : nullptr) {}
  ~WorkArray() { reset(); }
  WorkArray(const WorkArray&) = delete;
  WorkArray& operator=(const WorkArray&) = delete;
  WorkArray(WorkArray&& other) noexcept : bytes_(other.bytes_), data_(other.data_) {
    other.bytes_ = 0;
    other.data_ = nullptr;
  }
  WorkArray& operator=(WorkArray&& other) noexcept {
    if (this != &other) {
      reset();
      bytes_ = other.bytes_;
      data_ = other.data_;
      other.bytes_ = 0;
      other.data_ = nullptr;
    }
    return *this;
  }

  // Gives the block back now; the array is empty after.
  void reset() noexcept {
    Deallocate(data_, bytes_);
    bytes_ = 0;
    data_ = nullptr;
  }
  explicit operator bool() const { return data_ != nullptr; }
  T* get() const { return data_; }

 private:
  std::size_t bytes_ = 0;
  T* data_ = nullptr;
};

}  // namespace ondul

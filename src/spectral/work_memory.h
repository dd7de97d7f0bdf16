// Where the analysis obtains its work memory. Obtaining never throws: a
// block that cannot be had is a null pointer, which callers answer with a
// refusal. Tests pass a source that runs out on purpose.
#pragma once

#include <cstddef>
#include <cstdlib>

namespace ondul::spectral {

struct WorkMemory {
  void* (*obtain)(std::size_t bytes);
  void (*give_back)(void* block);
};

inline void* ObtainFromHeap(std::size_t bytes) { return std::malloc(bytes); }
inline void GiveBackToHeap(void* block) { std::free(block); }

inline constexpr WorkMemory kHeapMemory{ObtainFromHeap, GiveBackToHeap};

// An array of count values of T obtained from a WorkMemory and given back
// when it goes out of scope (or at reset). Empty when it could not be had.
// The values are not initialised.
template <typename T>
class WorkArray {
 public:
  WorkArray() = default;
  WorkArray(const WorkMemory& memory, std::size_t count)
      : memory_(memory), data_(static_cast<T*>(memory.obtain(count * sizeof(T)))) {}
  ~WorkArray() { reset(); }
  WorkArray(const WorkArray&) = delete;
  WorkArray& operator=(const WorkArray&) = delete;
  WorkArray& operator=(WorkArray&& other) noexcept {
    if (this != &other) {
      reset();
      memory_ = other.memory_;
      data_ = other.data_;
      other.data_ = nullptr;
    }
    return *this;
  }

  void reset() {
    if (data_ != nullptr) memory_.give_back(data_);
    data_ = nullptr;
  }
  explicit operator bool() const { return data_ != nullptr; }
  T* data() const { return data_; }
  T& operator[](std::size_t i) const { return data_[i]; }

 private:
  WorkMemory memory_ = kHeapMemory;
  T* data_ = nullptr;
};

}  // namespace ondul::spectral

#include "tests/support/heap_count.h"

#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace dutch::support {

HeapCount heap_count;

namespace {

std::int64_t BlockSize(void* block) {
#if defined(_WIN32)
  return static_cast<std::int64_t>(_msize(block));
#else
  return static_cast<std::int64_t>(malloc_usable_size(block));
#endif
}

void* Allocate(std::size_t size) noexcept {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block != nullptr && heap_count.on) {
    heap_count.live += BlockSize(block);
    heap_count.peak = std::max(heap_count.peak, heap_count.live);
    ++heap_count.blocks;
  }
  return block;
}

void* AllocateOrThrow(std::size_t size) {
  if (void* block = Allocate(size)) return block;
  throw std::bad_alloc();
}

void Free(void* block) noexcept {
  if (block == nullptr) return;
  if (heap_count.on) heap_count.live -= BlockSize(block);
  std::free(block);
}

}  // namespace
}  // namespace dutch::support

using dutch::support::Allocate;
using dutch::support::AllocateOrThrow;
using dutch::support::Free;

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void operator delete(void* block) noexcept { Free(block); }
void operator delete[](void* block) noexcept { Free(block); }
void operator delete(void* block, std::size_t) noexcept { Free(block); }
void operator delete[](void* block, std::size_t) noexcept { Free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept {
  Free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  Free(block);
}

/*
 * Replaces the global operator new and delete so a test can make allocations fail on its own
 * thread only. Constructing a NoMemory sets a thread-local flag and resets the count. While the
 * flag is set, the throwing forms throw std::bad_alloc, the nothrow forms return null, and each
 * refusal is counted. Destroying the NoMemory clears the flag.
 */
#include "memory/no_memory.h"

#include <cstdlib>
#include <new>

namespace {

// Set on one thread only: the display thread and the test framework keep their memory.
thread_local bool allocationsFail = false;
thread_local int allocationsRefused = 0;

void* allocate(std::size_t bytes) {
  if (allocationsFail) {
    ++allocationsRefused;
    throw std::bad_alloc();
  }
  // A zero-byte request asks malloc for one byte, because operator new must return a distinct
  // non-null pointer even for size zero.
  if (void* p = std::malloc(bytes == 0 ? 1 : bytes)) return p;
  throw std::bad_alloc();
}

void* allocateOrNull(std::size_t bytes) noexcept {
  if (allocationsFail) {
    ++allocationsRefused;
    return nullptr;
  }
  return std::malloc(bytes == 0 ? 1 : bytes);
}

}  // namespace

namespace memory_test {

NoMemory::NoMemory() {
  allocationsFail = true;
  // The count restarts with each NoMemory, so refused() reports only the refusals made since it
  // was constructed.
  allocationsRefused = 0;
}
NoMemory::~NoMemory() {
  allocationsFail = false;
}
int NoMemory::refused() const {
  return allocationsRefused;
}

}  // namespace memory_test

void* operator new(std::size_t bytes) {
  return allocate(bytes);
}
void* operator new[](std::size_t bytes) {
  return allocate(bytes);
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  return allocateOrNull(bytes);
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
  return allocateOrNull(bytes);
}
// Every delete form calls free, because every new form above takes its memory from malloc.
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}

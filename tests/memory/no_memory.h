// Memory that runs out on demand: this program replaces the global operator new
// (no_memory.cpp), so that a test can make every allocation of its own thread fail. That
// is why these tests are not part of the other unit tests.
#pragma once

namespace memory_test {

// Every allocation of this thread fails while one of these lives; it counts the
// allocations refused meanwhile.
class NoMemory {
 public:
  NoMemory();
  ~NoMemory();
  NoMemory(const NoMemory&) = delete;
  NoMemory& operator=(const NoMemory&) = delete;

  int refused() const;
};

}  // namespace memory_test

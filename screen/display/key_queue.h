// The key queue: a ring of 16 key codes between the display thread, which pushes the keys
// its window gives, and the program's thread, which takes them. It belongs to the open
// display, so keys enter it only while a window exists and go with it when it closes.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "screen/base/keys.h"

namespace screen {

class KeyQueue {
 public:
  // push, take, waiting and clear run under the display lock, which guards the indices.

  // Appends a key, losing the oldest when the queue is full. Never allocates.
  void push(KeyCode code) {
    slots_[writeIndex_] = code;
    writeIndex_ = (writeIndex_ + 1) % Slots;
    if (writeIndex_ == readIndex_) {
      readIndex_ = (readIndex_ + 1) % Slots;  // full: the oldest key is lost
    } else {
      queued_.fetch_add(1, std::memory_order_relaxed);
    }
    // Through the arrival lock, so that a waiter between its check and its wait cannot
    // miss this key's notice.
    arrivalMutex_.lock();
    arrivalMutex_.unlock();
    arrival_.notify_one();
  }
  // The oldest key, taken from the queue; NoKey when none waits.
  KeyCode take() {
    if (readIndex_ == writeIndex_) return NoKey;
    const KeyCode code = slots_[readIndex_];
    readIndex_ = (readIndex_ + 1) % Slots;
    queued_.fetch_sub(1, std::memory_order_relaxed);
    return code;
  }
  bool waiting() const { return readIndex_ != writeIndex_; }
  void clear() {
    readIndex_ = writeIndex_;
    queued_.store(0, std::memory_order_relaxed);
  }

  // Without the lock: false only when no key can be waiting. Polling an empty queue, once
  // per listed combination, therefore costs no lock.
  bool mayHoldKey() const { return queued_.load(std::memory_order_relaxed) != 0; }
  // Sleeps until a key is pushed; at once when one waits. For the keyboard's waitForKey,
  // which also knows when no display is open. The program's thread alone takes keys, so
  // one waiting stays until it does; the queue goes only with a display the same thread
  // closes.
  void waitForPush() {
    std::unique_lock guard(arrivalMutex_);
    arrival_.wait(guard, [this] { return mayHoldKey(); });
  }

 private:
  // Equal indices mean empty, so the ring holds at most Slots - 1 keys.
  static constexpr unsigned Slots = 16;
  std::array<KeyCode, Slots> slots_{};
  unsigned writeIndex_ = 0;
  unsigned readIndex_ = 0;
  std::atomic<unsigned> queued_{0};
  std::mutex arrivalMutex_;
  std::condition_variable arrival_;
};

}  // namespace screen

// A fixed ring of bytes: the port's receive and transmit queues.
#pragma once

#include <cstddef>
#include <cstdint>

template <size_t Capacity>
class ByteRing {
 public:
  static constexpr size_t capacity = Capacity;

  size_t count() const { return count_; }
  bool empty() const { return count_ == 0; }
  bool full() const { return count_ == Capacity; }
  size_t room() const { return Capacity - count_; }

  bool push(uint8_t b) {
    if (full()) return false;
    data_[(head_ + count_) % Capacity] = b;
    ++count_;
    return true;
  }
  // Takes the oldest byte; the ring must not be empty.
  uint8_t pop() {
    uint8_t b = data_[head_];
    head_ = (head_ + 1) % Capacity;
    --count_;
    return b;
  }
  // The oldest bytes that lie in one piece, for a single write().
  const uint8_t* front_chunk(size_t& n) const {
    size_t end = head_ + count_;
    n = end <= Capacity ? count_ : Capacity - head_;
    return data_ + head_;
  }
  void drop_front(size_t n) {
    if (n > count_) n = count_;
    head_ = (head_ + n) % Capacity;
    count_ -= n;
  }
  void clear() { head_ = count_ = 0; }

 private:
  uint8_t data_[Capacity] = {};
  size_t head_ = 0;
  size_t count_ = 0;
};

// A fixed ring of bytes: the port's receive and transmit queues.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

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
  // Appends as many of the bytes as there is room for; returns how many.
  size_t push_some(const uint8_t* bytes, size_t n) {
    if (n > room()) n = room();
    for (size_t done = 0; done < n;) {
      size_t at = (head_ + count_) % Capacity;
      size_t run = Capacity - at < n - done ? Capacity - at : n - done;
      std::memcpy(data_ + at, bytes + done, run);
      count_ += run;
      done += run;
    }
    return n;
  }
  // Takes the oldest byte; the ring must not be empty.
  uint8_t pop() {
    uint8_t b = data_[head_];
    head_ = (head_ + 1) % Capacity;
    if (--count_ == 0) head_ = 0;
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
    if (count_ == 0) head_ = 0;  // an empty ring fills in one piece again
  }
  void clear() { head_ = count_ = 0; }

 private:
  uint8_t data_[Capacity] = {};
  size_t head_ = 0;
  size_t count_ = 0;
};

// The caller's cart: 25 slots for the call, filled by marking items while
// browsing and changed by the cart editor.  The order dialogues read it.
#pragma once

#include <cstdint>

constexpr int kCartSlots = 25;
constexpr int kCartNoteMax = 80;

struct CartSlot {
  int16_t record = 0;  // catalog record (item number); 0: empty slot
  int16_t quantity = 0;
  char note[kCartNoteMax + 1] = {};  // the caller's additional information
};

struct Cart {
  CartSlot slots[kCartSlots];
  // The slot the next marking fills.  It never goes down: a removed item
  // leaves its slot empty, not free.
  int16_t used = 0;
};

// The cart of this call: empty at start; the item prompt marks items into it
// and the cart editor changes or empties slots; the order dialogues and
// documents read it.
extern Cart cart;

// The largest quantity a slot holds, and the largest item number.
constexpr long kCartQuantityMax = 32767;
constexpr long kCartRecordMax = 32767;

// Every slot emptied and the count back to 0 (a new call; the tests).
void cart_clear();

// The cart as an order sees it: its used slots, in slot order.
#pragma once

#include <string>
#include <vector>

struct Cart;

// One used cart slot.
struct OrderLine {
  long record = 0;   // catalog record number
  int quantity = 0;  // units ordered
  std::string note;  // the caller's additional information
};

// The used slots in slot order.  A slot whose quantity is not a count a
// caller can order (1 to 32767) is left out.
std::vector<OrderLine> order_lines(const Cart& caller_cart);

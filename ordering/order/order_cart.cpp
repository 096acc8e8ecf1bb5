/*
 * Copies a caller cart's slots into order lines in slot order, skipping any slot without a
 * positive record or an orderable quantity.
 */
#include "ordering/order/order_cart.h"

#include "call/cart.h"
#include "rules/amounts.h"

std::vector<OrderLine> order_lines(const Cart& caller_cart) {
  std::vector<OrderLine> lines;
  for (const CartSlot& slot : caller_cart.slots) {
    if (slot.record <= 0 || !amount_quantity_valid(slot.quantity)) continue;
    lines.push_back({slot.record, slot.quantity, slot.note});
  }
  return lines;
}

/*
 * Builds order lines from the global store cart with the same filter as the caller-cart version,
 * and forwards the browse, edit and view steps to the store's screens.
 */
#include "ordering/order_cart.h"

#include "ordering/amounts.h"
#include "store/browse.h"
#include "store/cart.h"
#include "store/cart_screens.h"
#include "store/categories.h"

std::vector<OrderLine> order_lines() {
  std::vector<OrderLine> lines;
  for (const CartSlot& slot : cart.slots) {
    if (slot.record <= 0 || !amount_quantity_valid(slot.quantity)) continue;
    lines.push_back({slot.record, slot.quantity, slot.note});
  }
  return lines;
}

void order_browse_catalog() { choose_category(); }
void order_edit_cart() { edit_cart(); }
void order_view_cart() { view_cart(); }

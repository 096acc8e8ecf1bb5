/*
 * Holds the one cart of this call; clearing resets every slot.
 */
#include "call/cart.h"

Cart cart;

void cart_clear() { cart = Cart{}; }

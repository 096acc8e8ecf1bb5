// The store's main menu.
#pragma once

#include "ordering/order/order.h"

// Shows SCR\MAINSCR and "Enter Selection - ", takes the caller's keys (several
// may be stacked on one line: "7;3") and runs them, the quotes and orders on
// the call's order; returns when the caller is gone or has chosen to leave.
void main_menu(Order& order);

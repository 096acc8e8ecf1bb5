// At the start of a call, before the caller can order anything: the orders
// that a node stopped half-way are completed from the order journal, and
// the sysop's screen says so.
#pragma once

void finish_orders_left_in_journal();

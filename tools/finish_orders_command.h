// qmart-setup finish orders [STORE-DIRECTORY]: completes the orders that a
// node of the store stopped half-way, from the order journal, as the next
// start of qmart would.
#pragma once

#include <cstdio>
#include <string>

// Exit status 0 when the journal holds nothing more (every order left there
// completed, or none was there), 1 when an order could not be completed or
// an entry could not be read.
int finish_orders_command(const std::string& store_directory, FILE* out, FILE* err);

/*
 * Defines the start-up values; the default symbol is a one-character dollar sign.
 */
#include "call/store_state.h"

std::string currency_symbol = "$";
int16_t currency_symbol_length = 1;
int16_t door_started = 0;
QmartConfig store_config;

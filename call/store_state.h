// Values the store's start-up leaves for the rest of the call.  Each is set
// once by qmart's start-up (qmart/store_start.h) and only read afterwards.
#pragma once

#include <cstdint>
#include <string>

#include "settings/qmart_config.h"

// The currency symbol (CP437, at most four characters) and its length.
extern std::string currency_symbol;
extern int16_t currency_symbol_length;

// Set once the door framework has started: fatal_exit() then leaves in order.
extern int16_t door_started;

// QMART.CNF's working copies, read before the title.
extern QmartConfig store_config;

/*
 * Defines the global bank_data; clearing assigns a default-built BankData.
 */
#include "ordering/payment/bank_data.h"

BankData bank_data;

void clear_bank_data(BankData& data) { data = BankData{}; }

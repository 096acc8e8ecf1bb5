// The system log's lines for money recorded: a confirmed order (its invoice
// number, its total and how it is paid) and a check appended to the checks
// table (the invoice number, the amount and where it went).  Never a card or
// a bank account number: those stay in the store's private files.
#pragma once

#include <cstdint>
#include <string>

// "order recorded: invoice 1042, total 123.45, paid by check".
void log_order_recorded(int payment_method, int32_t invoice_number, double total);

// "check recorded: invoice 1042, amount 123.45, record 3 of A5012345.DBF".
void log_check_recorded(int32_t invoice_number, double amount, long record, const std::string& table);

// The words of a payment method ("credit card", "cash on delivery", ...).
std::string payment_method_words(int payment_method);

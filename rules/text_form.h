// Readable text forms of the three rule files, for the operator tool: dump a
// file to text, edit it, write it back.  Every form is a table of rows, one
// per line, values separated by blanks; "#" starts a comment to the end of the
// line and blank lines are ignored.  Numbers are plain decimals ("3.50",
// "0.05", "-.5"); each must fit the file's 5-character column.
//
// QMART.STD, one row per payment method (a method left out charges 0):
//   cod          3.50
//   money_order  0
//   credit_card  0
//   check        1.25
//
// QMART.WGT, one row per shipping method position 1 to 5 (left out: all 0):
//   # method  base  included_pounds  per_ounce  flat
//   1         5.00  10               0.05       N
//   2         9.50  0                0          Y
//
// QMART.PNT, one row per price break 1 to 10 (left out: all 0):
//   # break  threshold  markup
//   1        1000       0.10
//   2        5000       0.08
#pragma once

#include <string>
#include <string_view>

#include "rules/rule_files.h"

// Text form -> values.  False, with "line N: reason" in `error`, for a row
// that is not understood, a value out of range, a row given twice, or a
// number that would not fit its column.
bool parse_handling_text(std::string_view form, HandlingCharges& charges, std::string& error);
bool parse_weight_text(std::string_view form, ShippingTable& table, std::string& error);
bool parse_price_break_text(std::string_view form, PriceBreakTable& table, std::string& error);

// Values -> text form, with a commented header; the parsers read it back.
std::string handling_text(const HandlingCharges& charges);
std::string weight_text(const ShippingTable& table);
std::string price_break_text(const PriceBreakTable& table);

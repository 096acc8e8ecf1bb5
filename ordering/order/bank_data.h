// The bank a check is drawn on, as the caller types it when the operator
// asks for bank details.  It is printed on the documents and never written
// to the checks table.
#pragma once

#include <string>

struct BankData {
  std::string bank_name;    // at most 40 characters
  std::string bank_street;  // 31
  std::string bank_city;    // 16
  std::string bank_state;   // 3
  std::string bank_zip;     // 11
  std::string bank_phone;   // 10, or empty when unknown
  std::string upper_aba;    // first part of the fractional routing identifier ("16-21")
  std::string lower_aba;    // second part ("/1220")
};

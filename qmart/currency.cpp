#include "qmart/currency.h"

#include <clocale>
#include <cstring>

namespace {

struct Cp437Currency {
  const char* utf8;
  char cp437;
};

// The currency signs the PC character set has.
constexpr Cp437Currency kSigns[] = {
    {"\xC2\xA2", '\x9B'},      // cent
    {"\xC2\xA3", '\x9C'},      // pound
    {"\xC2\xA5", '\x9D'},      // yen
    {"\xE2\x82\xA7", '\x9E'},  // peseta
    {"\xC6\x92", '\x9F'},      // florin
};

constexpr size_t kMaxSymbol = 4;  // DOS kept it in five bytes with the NUL

}  // namespace

std::string currency_symbol_for(const char* symbol, const char* international) {
  if (symbol == nullptr || symbol[0] == 0) return "$";
  std::string out;
  bool unshown = false;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(symbol); *p;) {
    if (*p < 0x80) {
      out += static_cast<char>(*p++);
      continue;
    }
    bool found = false;
    for (const Cp437Currency& sign : kSigns) {
      size_t n = std::strlen(sign.utf8);
      if (std::strncmp(reinterpret_cast<const char*>(p), sign.utf8, n) == 0) {
        out += sign.cp437;
        p += n;
        found = true;
        break;
      }
    }
    if (!found) {
      unshown = true;
      break;
    }
  }
  if (unshown) {
    out.clear();
    // The international code: three letters, then a separator character.
    if (international) {
      for (const char* p = international; *p && out.size() < 3; ++p) {
        if ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) out += *p;
      }
    }
    if (out.empty()) return "$";
  }
  if (out.size() > kMaxSymbol) out.resize(kMaxSymbol);
  return out;
}

std::string locale_currency_symbol() {
  // Only the monetary category: numbers keep printing with a '.'.
  std::setlocale(LC_MONETARY, "");
  const lconv* conv = std::localeconv();
  return currency_symbol_for(conv ? conv->currency_symbol : nullptr, conv ? conv->int_curr_symbol : nullptr);
}

// Arbitrary template text through the line reader and the token replacement,
// with values (taken from the input too) that may hold tokens and colour codes;
// and the same bytes read as an invoice counter.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ordering/documents/documents.h"
#include "ordering/documents/documents_tokens.h"
#include "ordering/records/invoice_counter.h"
#include "platform/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  size_t nul = bytes.find('\0');
  std::string value(nul == std::string_view::npos ? "@TOTAL@@ITEMS@@X0F" : bytes.substr(nul + 1));
  TokenSource source;
  source.values = {{"@CCNAME@", value}, {"@STREET@", value + value}, {"@DATE@", ""}, {"@INVNO@", "00042"}};
  std::string items;
  source.write_items = [&items] { items += "item\n"; };
  source.amount = [](std::string_view token) {
    AmountRequest request;
    request.value = static_cast<double>(token.size()) * -1234567.891;
    request.drop_line = token == "@BREAK@" && token.size() % 2 == 1;
    return request;
  };
  source.amount_text = [](double x) { return std::to_string(x); };

  int32_t number = -1;  // the same bytes as an invoice counter
  if (invoice_number_from_text(bytes, number) && (number < 0 || number == INT32_MAX)) std::abort();

  DosTextReader reader;
  reader.open_text(dos_text_decode(bytes.substr(0, nul)));
  std::string line;
  while (reader.read_line(line, kTemplateLineLimit)) {
    if (line.size() > kTemplateLineLimit) std::abort();
    if (substitute_tokens(line, source)) {
      std::string plain = strip_colour_codes(line);
      if (plain.size() > line.size()) std::abort();
    }
  }
  return 0;
}

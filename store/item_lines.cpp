/*
 * Builds an item's list row as coloured LinePart pieces, and the right-aligned price that both
 * item_line and the search hit lines append.
 */
#include "store/item_lines.h"

#include <cstring>
#include <string>

#include "call/text_routines.h"

void append_price(PageLine& line, double price) {
  std::string number = money_text(price);
  // A 5-character number such as "12.50" gets 10 blanks. A number of 15 characters or more still
  // gets one blank, so the line grows instead of joining the price to the description.
  size_t blanks = number.size() < 15 ? 15 - number.size() : 1;
  line.push_back({15, std::string(blanks, ' '), false});
  line.push_back({10, number, false});
}

PageLine item_line(long record, const CatalogItem& item, long record_count) {
  PageLine line;
  std::string number = std::to_string(record);
  pad_right(number, 7);
  line.push_back({15, number, false});
  line.push_back({14, std::string(item.manufactu, strnlen(item.manufactu, 15)), false});
  std::string gif(item.gifname, strnlen(item.gifname, 12));
  trim_end(gif);
  std::string marks = gif.empty() ? "  " : " @";
  // The memo mark needs dbtext from 1 to record_count + 1. With 100 records, block 101 is marked
  // and block 102 is not.
  marks += item.dbtext > 0 && item.dbtext <= record_count + 1 ? " \xFB" : "  ";
  line.push_back({7, marks, false});
  line.push_back({15, "  " + std::string(item.nomencla, strnlen(item.nomencla, 35)), false});
  append_price(line, unit_price(item));
  // The empty last part only sets colour 15, so the colour after the line is white.
  line.push_back({15, "", false});
  return line;
}

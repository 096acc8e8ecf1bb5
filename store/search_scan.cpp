/*
 * Holds what both catalog scans share: a case-blind substring matcher built once per search, the
 * ten progress marks and their display on row 23, the row-23 question and status line, the
 * highlighted line of a hit, and a periodic Ctrl-K check. A scan takes its marks from
 * progress_marks before the loop. For each record it calls scan_stopped before reading, then
 * show_progress with a `next` index it keeps across calls, then hit_line on a match. end_search
 * brings back the normal limits; search_question and scan_stopped call it themselves on the exits
 * they handle.
 */
#include "store/search_scan.h"

#include <cstring>

#include "call/leave.h"
#include "call/text_routines.h"
#include "door/door.h"
#include "store/item_lines.h"

Needle::Needle(const std::string& text) {
  // Only a-z fold, by subtracting 32; every other byte, bytes above 127 included, maps to itself.
  for (int c = 0; c < 256; ++c) fold_[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  // The needle is folded once here, so each comparison folds only the field's bytes.
  for (char c : text) folded_ += static_cast<char>(fold_[static_cast<unsigned char>(c)]);
}

bool Needle::in(const char* field, size_t width) const {
  const size_t n = strnlen(field, width), m = folded_.size();
  // An empty needle never matches, and a needle longer than the field's text cannot fit.
  if (m == 0 || m > n) return false;
  const auto* f = reinterpret_cast<const unsigned char*>(field);
  const auto* w = reinterpret_cast<const unsigned char*>(folded_.data());
  // i + m <= n keeps each try inside the text: with n = 5 and m = 2, starts 0 to 3 are tried.
  for (size_t i = 0; i + m <= n; ++i) {
    if (fold_[f[i]] != w[0]) continue;
    size_t k = 1;
    while (k < m && fold_[f[i + k]] == w[k]) ++k;
    if (k == m) return true;
  }
  return false;
}

ProgressMarks progress_marks(long count) {
  ProgressMarks progress;
  for (int k = 1; k < 10; ++k) progress.marks[k - 1] = static_cast<long>(static_cast<double>(count) * (k / 10.0));
  // The last mark is count itself, so 100% always falls on the last record whatever the double
  // product gives.
  progress.marks[9] = count;
  return progress;
}

void end_search() {
  door_abort_disable();
  door_set_timeouts(1, 3);
}

std::string search_question(const char* question) {
  door_set_timeouts(5, 10);
  door_gotoxy(23, 1);
  door_clear_eol();
  door_puts_codes(question);
  TypedLine answer = door_read_command();
  if (door_session.door_exiting) {
    end_search();
    leave_store();
  }
  return answer.text;
}

void search_status_row(const char* tail) {
  door_gotoxy(23, 1);
  door_puts_ansi("Database Searched");
  door_gotoxy(23, 30);
  door_set_colour(10);
  door_puts_ansi(tail);
}

void show_progress(long record, const ProgressMarks& progress, int& next) {
  if (record == 1) {
    door_gotoxy(23, 19);
    door_puts_codes("@X070%");
  }
  // Small tables repeat marks, so every mark at or below `record` is passed and only one equal to
  // it prints. With count 5 (marks 0,1,1,2,...), record 1 skips mark 0 unprinted, prints 20% and
  // 30%, and stops at 2.
  while (next < 10 && progress.marks[next] <= record) {
    if (progress.marks[next] == record) {
      door_set_colour(7);
      door_gotoxy(23, 19);
      door_puts_ansi(std::to_string(10 * (next + 1)) + "%");
    }
    ++next;
  }
}

namespace {

std::string highlighted(const char* field, size_t width, const std::string& text, const char* after) {
  std::string value(field, strnlen(field, width));
  // The field's own colour code `after` follows each highlighted occurrence, so the rest of the
  // field goes back to its colour.
  replace_nocase(value, text, "@X70" + text + after);
  return value;
}

}  // namespace

PageLine hit_line(long record, const CatalogItem& item, const std::string& text, bool list_marks) {
  PageLine line;
  std::string number = std::to_string(record);
  pad_right(number, 7);
  line.push_back({15, number, false});
  std::string middle = highlighted(item.manufactu, 15, text, "@X0E");
  if (list_marks) {
    std::string gif(item.gifname, strnlen(item.gifname, 12));
    trim_end(gif);
    // Both marks and the four blanks of the other case are four bytes wide, so the description
    // column lines up in either search.
    middle += gif.empty() ? "  " : " @";
    middle += item.dbtext > 0 ? " \xFB" : "  ";
  } else {
    middle += "    ";
  }
  middle += "  ";
  line.push_back({14, middle, true});
  line.push_back({15, highlighted(item.nomencla, 35, text, "@X0F"), true});
  append_price(line, unit_price(item));
  line.push_back({15, "", false});
  return line;
}

bool scan_stopped(long record) {
  // The abort check runs only at records 1, 129, 257 and so on.
  if (record % 128 != 1) return false;
  if (!door_check_abort()) return false;
  door_abort_disable();
  door_purge_output();
  door_purge_input();
  door_gotoxy(23, 1);
  door_clear_eol();
  end_search();
  return true;
}

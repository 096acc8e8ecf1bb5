// Writes and dumps tables and indexes as text, so that tests in other
// languages can compare them with independent dBASE readers.
//
//   tables_tool write NAME [bulk]     stdin: a line of NAME:TYPE:LENGTH:DECIMALS
//                                     definitions, then one record per line,
//                                     values separated by tabs (memo texts written
//                                     as memos, dates as YYYYMMDD)
//   tables_tool dump NAME             "count N", then per record the deletion flag
//                                     and the values, tab-separated
//   tables_tool index-build NAME KEYLENGTH [bulk]
//                                     stdin: "record<TAB>key" lines, added in order
//   tables_tool index-walk NAME       "record<TAB>key" in index order
//   tables_tool index-seek NAME       stdin: keys; prints the record index_seek finds
//   tables_tool index-replace NAME    stdin: "record<TAB>old key<TAB>new key" lines
//   tables_tool append NAME [KEYFIELD] stdin: records as for write, appended to
//                                     the existing table in shared mode, each
//                                     whole (memos first, then the record with
//                                     its values); with KEYFIELD, then its key
//                                     in NAME.NDX (that field's value)
//
// Values escape tab, line feed, carriage return and backslash as \t \n \r \\.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tables/tables.h"

namespace {

// A backslash followed by n, t or r becomes that control character, and a backslash followed by
// anything else yields only that character, so a doubled backslash gives one; a backslash at the
// very end is kept as is; for example the text a\tb becomes a, TAB, b.
std::string unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    char c = s[++i];
    out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
  }
  return out;
}

// Inverse of unescape for the four characters it knows, so a dumped value read back through
// unescape gives the stored bytes again.
std::string escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out;
}

// getline yields one piece per separator-delimited run, so "a\t\tb" gives "a", "", "b", and an
// empty line gives no pieces at all.
std::vector<std::string> split(const std::string& line, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(line);
  while (std::getline(in, part, separator)) parts.push_back(part);
  // getline does not produce the empty piece after a trailing separator, so it is added here:
  // "a\tb\t" gives three parts, which the value-count checks rely on.
  if (!line.empty() && line.back() == separator) parts.push_back("");
  return parts;
}

// Prints the reason to standard error and returns exit status 1, so callers can return its result
// directly.
int fail(const char* what) {
  std::fprintf(stderr, "tables_tool: %s\n", what);
  return 1;
}

// Bulk only when the argument at that position is exactly "bulk"; a missing argument or any other
// word means Shared.
TableMode mode_of(int argc, char** argv, int at) {
  return argc > at && std::strcmp(argv[at], "bulk") == 0 ? TableMode::Bulk : TableMode::Shared;
}

// Fills a caller structure from one line of tab-separated values; memo texts
// are written as memos first.  Returns an error text, or null.
const char* fill_record(int t, const std::string& line, std::string& record) {
  // The line must have one value per field of the table; otherwise the structure is left untouched
  // and an error text is returned.
  std::vector<std::string> values = split(line, '\t');
  if (values.size() != static_cast<size_t>(table_field_count(t))) return "wrong number of values";
  // Cleared for each line so that no byte from the previous record survives in this one.
  std::fill(record.begin(), record.end(), '\0');
  for (size_t i = 0; i < values.size(); ++i) {
    FieldDef f;
    table_field_info(t, static_cast<int>(i), &f);
    // Byte offset of field i inside the caller structure, used for every put and get on that
    // field.
    long at = record_field_offset(t, static_cast<int>(i));
    std::string v = unescape(values[i]);
    switch (f.type) {
      // An empty number stores 0; strtod ignores any text after the leading number.
      case 'N': record_put_number(record.data(), at, v.empty() ? 0 : std::strtod(v.c_str(), nullptr)); break;
      case 'D': {
        // YYYYMMDD is reordered to MM/DD/YYYY for date_to_day; a value of any other length is
        // passed as empty text.
        std::string text = v.size() == 8 ? v.substr(4, 2) + "/" + v.substr(6, 2) + "/" + v.substr(0, 4) : "";
        record_put_int32(record.data(), at, static_cast<int32_t>(date_to_day(text.c_str())));
        break;
      }
      case 'M':
        // memo_write gets a pointer to the field's slot; dump_table later passes the int32 in that
        // slot to memo_read.
        if (memo_write(t, record.data() + at, v.c_str()) != 0) return "memo_write";
        break;
      // Only the first character of a logical value is kept; an empty value becomes a blank.
      case 'L': record[at] = v.empty() ? ' ' : v[0]; break;
      // Character fields: strncpy copies at most the field length, cutting longer values and
      // padding shorter ones with NULs.
      default: std::strncpy(record.data() + at, v.c_str(), f.length);
    }
  }
  return nullptr;
}

// Each line is filled into a whole structure, appended with its data by record_append, and, with a
// key field, its key is added to the index under the record number that record_append returned;
// the first failure ends the run.
int append_records(const char* name, const char* key_field) {
  int t = table_open(name);
  if (t < 0) return fail("table_open");
  // -1 means no key field was asked for, and x stays -1 as well, so no index work is done.
  int key = key_field ? table_field_index(t, key_field) : -1;
  if (key_field && key < 0) return fail("no such key field");
  int x = key_field ? index_open(name) : -1;
  if (key_field && x < 0) return fail("index_open");
  std::string record(record_struct_size(t), '\0');
  std::string line;
  while (std::getline(std::cin, line)) {
    if (const char* problem = fill_record(t, line, record)) return fail(problem);
    long r = record_append(t, record.data());
    if (r < 0) return fail("record_append");
    // The key is that field's text read back from the structure just filled, not the raw input
    // value.
    if (x >= 0 && index_add_key(x, record_get_text(record.data(), record_field_offset(t, key)), r) != 0)
      return fail("index_add_key");
  }
  // The index is closed before the table, and a failing close still gives status 1.
  if (x >= 0 && index_close(x) != 0) return fail("index_close");
  return table_close(t) == 0 ? 0 : fail("table_close");
}

int write_table(const char* name, TableMode mode) {
  std::string line;
  if (!std::getline(std::cin, line)) return fail("no field definitions");
  std::vector<FieldDef> defs;
  // Definitions are separated by single spaces, each NAME:TYPE:LENGTH:DECIMALS, for example
  // CATEGORY:C:10:0.
  for (const std::string& d : split(line, ' ')) {
    std::vector<std::string> p = split(d, ':');
    // Names longer than kFieldNameMax are refused before strcpy copies them into f.name.
    if (p.size() != 4 || p[0].size() > kFieldNameMax) return fail("bad field definition");
    FieldDef f{};
    std::strcpy(f.name, p[0].c_str());
    // The type is the first character of the second part; an empty part gives NUL, since
    // std::string indexing at size() returns it.
    f.type = p[1][0];
    // Length and decimals are cut to unsigned char, so 300 wraps to 44.
    f.length = static_cast<unsigned char>(std::atoi(p[2].c_str()));
    f.decimals = static_cast<unsigned char>(std::atoi(p[3].c_str()));
    defs.push_back(f);
  }
  if (table_create(name, static_cast<int>(defs.size()), defs.data()) != 0) return fail("table_create");
  int t = table_open(name, mode);
  if (t < 0) return fail("table_open");
  std::string record(record_struct_size(t), '\0');
  while (std::getline(std::cin, line)) {
    std::vector<std::string> values = split(line, '\t');
    if (values.size() != defs.size()) return fail("wrong number of values");
    std::fill(record.begin(), record.end(), '\0');
    // Here the record number is obtained first with an empty append, and the filled structure is
    // then stored at r by record_write.
    long r = record_append(t);
    if (r < 0) return fail("record_append");
    for (size_t i = 0; i < defs.size(); ++i) {
      FieldDef f;
      table_field_info(t, static_cast<int>(i), &f);
      long at = record_field_offset(t, static_cast<int>(i));
      std::string v = unescape(values[i]);
      switch (f.type) {
        case 'N': record_put_number(record.data(), at, v.empty() ? 0 : std::strtod(v.c_str(), nullptr)); break;
        case 'D': {
          std::string text = v.size() == 8 ? v.substr(4, 2) + "/" + v.substr(6, 2) + "/" + v.substr(0, 4) : "";
          record_put_int32(record.data(), at, static_cast<int32_t>(date_to_day(text.c_str())));
          break;
        }
        case 'M':
          if (memo_write(t, record.data() + at, v.c_str()) != 0) return fail("memo_write");
          break;
        case 'L': record[at] = v.empty() ? ' ' : v[0]; break;
        default: std::strncpy(record.data() + at, v.c_str(), f.length);
      }
    }
    if (record_write(t, r, record.data()) != 0) return fail("record_write");
  }
  return table_close(t) == 0 ? 0 : fail("table_close");
}

// Prints every record from 1 to the count; the first column is record_read's return, and a
// negative return stops the dump with status 1.
int dump_table(const char* name) {
  int t = table_open(name);
  if (t < 0) return fail("table_open");
  long count = table_count(t);
  std::printf("count %ld\n", count);
  std::string record(record_struct_size(t), '\0');
  // One static buffer, reused for each memo read.
  static char memo[kMemoBufferSize];
  for (long r = 1; r <= count; ++r) {
    int deleted = record_read(t, r, record.data());
    if (deleted < 0) return fail("record_read");
    std::string out = std::to_string(deleted);
    for (int i = 0; i < table_field_count(t); ++i) {
      FieldDef f;
      table_field_info(t, i, &f);
      long at = record_field_offset(t, i);
      char text[64];
      out += '\t';
      switch (f.type) {
        case 'N':
          // Printed with the field's own decimal count: with 2 decimals, 3.5 prints as 3.50.
          std::snprintf(text, sizeof text, "%.*f", f.decimals, record_get_number(record.data(), at));
          out += text;
          break;
        case 'D': {
          int y, m, d;
          // When day_to_date fails, the column stays empty after its tab.
          if (day_to_date(record_get_int32(record.data(), at), &y, &m, &d)) {
            std::snprintf(text, sizeof text, "%04d%02d%02d", y, m, d);
            out += text;
          }
          break;
        }
        case 'M':
          if (memo_read(t, record_get_int32(record.data(), at), memo, sizeof memo) < 0) return fail("memo_read");
          out += escape(memo);
          break;
        // The logical field's single byte is printed raw, unescaped.
        case 'L': out += record[at]; break;
        default: out += escape(record_get_text(record.data(), at));
      }
    }
    std::printf("%s\n", out.c_str());
  }
  return table_close(t) == 0 ? 0 : fail("table_close");
}

// The index is always created with key type 'C', the value 1 and the expression UPPER(CATEGORY),
// whatever the table holds; only the key length comes from the command line.
int build_index(const char* name, int key_length, TableMode mode) {
  if (index_create(name, key_length, 'C', 1, "UPPER(CATEGORY)") != 0) return fail("index_create");
  int x = index_open(name, mode);
  if (x < 0) return fail("index_open");
  std::string line;
  while (std::getline(std::cin, line)) {
    size_t tab = line.find('\t');
    if (tab == std::string::npos) return fail("bad key line");
    // atol reads the record number from the start of the line and stops at the tab; the key is
    // everything after the first tab, so it may contain further tabs.
    if (index_add_key(x, line.substr(tab + 1).c_str(), std::atol(line.c_str())) != 0) return fail("index_add_key");
  }
  return index_close(x) == 0 ? 0 : fail("index_close");
}

int walk_index(const char* name) {
  int x = index_open(name);
  if (x < 0) return fail("index_open");
  char key[kIndexKeyBufferSize];
  // Walks from index_top through index_next until the returned record number is no longer
  // positive.
  for (long r = index_top(x, key); r > 0; r = index_next(x, key)) std::printf("%ld\t%s\n", r, key);
  return index_close(x) == 0 ? 0 : fail("index_close");
}

int seek_index(const char* name) {
  int x = index_open(name);
  if (x < 0) return fail("index_open");
  std::string line;
  while (std::getline(std::cin, line)) std::printf("%ld\n", index_seek(x, line.c_str()));
  return index_close(x) == 0 ? 0 : fail("index_close");
}

int replace_keys(const char* name) {
  int x = index_open(name);
  if (x < 0) return fail("index_open");
  std::string line;
  while (std::getline(std::cin, line)) {
    std::vector<std::string> p = split(line, '\t');
    // Exactly three tab-separated parts are needed: record number, old key, new key.
    if (p.size() != 3) return fail("bad replace line");
    if (index_replace_key(x, p[1].c_str(), p[2].c_str(), std::atol(p[0].c_str())) != 0) return fail("index_replace_key");
  }
  return index_close(x) == 0 ? 0 : fail("index_close");
}

}  // namespace

// argv[1] picks the command and argv[2] is always NAME; index-build without KEYLENGTH falls
// through to "unknown command".
int main(int argc, char** argv) {
  if (argc < 3) return fail("usage: tables_tool write|dump|index-build|index-walk|index-seek NAME ...");
  std::string command = argv[1];
  if (command == "write") return write_table(argv[2], mode_of(argc, argv, 3));
  if (command == "dump") return dump_table(argv[2]);
  if (command == "index-build" && argc >= 4) return build_index(argv[2], std::atoi(argv[3]), mode_of(argc, argv, 4));
  if (command == "index-walk") return walk_index(argv[2]);
  if (command == "index-seek") return seek_index(argv[2]);
  if (command == "index-replace") return replace_keys(argv[2]);
  // A third argument, when present, is the key field whose values go into NAME.NDX.
  if (command == "append") return append_records(argv[2], argc > 3 ? argv[3] : nullptr);
  return fail("unknown command");
}

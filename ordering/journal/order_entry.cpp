/*
 * Writes an order entry as text and reads it back. entry_text emits the header, then each field as
 * a key with its byte length followed by the raw value, then the end line; done_mark gives the
 * lines appended after that. read_entry walks the text with Reader and hands each key and value to
 * FieldSetter, which checks and stores them and refuses repeats. It then uses whole() to check
 * that fields which belong together came together, and finally collects the done marks.
 */
#include "ordering/journal/order_entry.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

constexpr std::string_view kHeader = "QUILLMART ORDER JOURNAL 1";
constexpr std::string_view kEnd = "end";
constexpr std::string_view kDone = "done ";
// 4 << 20 is 4,194,304 bytes, the largest length a field line may declare.
constexpr size_t kValueLimit = 4u << 20;  // more than any order's archive copy

// For example, put(out, "node", "3") appends "node 1", a line end, "3" and a line end; the length
// lets a value hold line ends and any bytes.
void put(std::string& out, std::string_view key, std::string_view value) {
  out += key;
  out += ' ';
  out += std::to_string(value.size());
  out += '\n';
  out += value;
  out += '\n';
}

std::string number_text(double value) {
  char text[64];
  // %.17g keeps enough digits to read back the same double: 42.5 gives "42.5", and 0.1 gives
  // "0.10000000000000001".
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// The entry's text is read field by field; `at` moves past what was read.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool line(std::string_view& out) {
    // A last line without its line end is not returned, which is how a torn mark after end gets
    // ignored.
    size_t end = text_.find('\n', at_);
    if (end == std::string_view::npos) return false;
    out = text_.substr(at_, end - at_);
    at_ = end + 1;
    return true;
  }

  bool bytes(size_t n, std::string_view& out) {
    // The value must be followed by its line end; at_ never exceeds the size, so the subtraction
    // cannot wrap.
    if (text_.size() - at_ < n + 1 || text_[at_ + n] != '\n') return false;
    out = text_.substr(at_, n);
    at_ += n + 1;
    return true;
  }

  std::string_view rest() const { return text_.substr(at_); }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

bool whole_number(std::string_view text, long long low, long long high, long long& value) {
  // Only digits are accepted, with no sign or spaces: "007" reads as 7, while "-1" and "" are
  // refused.
  if (text.empty() || text.size() > 19) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value >= low && value <= high;
}

bool real_number(std::string_view text, double& value) {
  if (text.empty() || text.size() > 40) return false;
  std::string copy(text);
  char* end = nullptr;
  errno = 0;
  value = std::strtod(copy.c_str(), &end);
  // The whole text must be consumed and the result must be finite, so "1x", "inf" and "nan" are
  // refused, as is a value out of double range.
  return end == copy.c_str() + copy.size() && errno == 0 && std::isfinite(value);
}

// A DOS name the entry may write to: no parent components.
bool plain_name(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return false;
  size_t start = 0;
  // The loop runs up to start == size, so the last component is checked too: INV\.. and ../X are
  // refused, while INV\5.INV passes.
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

// Applies one field to the entry; false when its value does not belong there.
class FieldSetter {
 public:
  explicit FieldSetter(OrderEntry& entry) : e_(entry) {}

  bool set(std::string_view key, std::string_view v) {
    long long n = 0;
    // Line fields skip the repeat check, since every line repeats them.
    if (key.substr(0, 5) == "line.") return set_line(key.substr(5), v);
    if (!seen_.insert(std::string(key)).second) return false;  // a field given twice
    // Each setter returns false on a bad value; the comma expression stores the value and yields
    // true only after the check passes.
    if (key == "invoice") return whole_number(v, 0, INT32_MAX - 1, n) && (e_.invoice_number = static_cast<int32_t>(n), true);
    if (key == "node") return e_.node.assign(v), true;
    if (key == "caller") return e_.caller.assign(v), true;
    if (key == "date") return e_.date.assign(v), true;
    if (key == "time") return e_.time.assign(v), true;
    if (key == "method") return whole_number(v, 0, 4, n) && (e_.method = static_cast<int>(n), true);
    if (key == "total") return real_number(v, e_.total);
    if (key == "archive.name") return plain_name(v) && (e_.archive_name.assign(v), true);
    if (key == "archive.offset") return whole_number(v, 0, INT32_MAX, n) && (e_.archive_offset = static_cast<long>(n), true);
    if (key == "archive.bytes") return e_.archive_bytes.assign(v), true;
    // A note name may hold no separator at all, while archive and check table names may include
    // directories.
    if (key == "note.name") return v.find_first_of("\\/") == std::string_view::npos && plain_name(v) && (e_.note_name.assign(v), true);
    if (key == "note.bytes") return e_.note_bytes.assign(v), true;
    // The range starts at 2, matching entry_text, which writes the customer only from position 2.
    if (key == "customer.position") return whole_number(v, 2, 0xFFFF, n) && (e_.customer.position = static_cast<long>(n), true);
    if (key == "customer.record") return v.size() == kCustomerRecordSize && (e_.customer.bytes.assign(v), true);
    // Seeing a check table is what sets has_check, so entry_text writes the check fields back.
    if (key == "check.table") return plain_name(v) && (e_.check_table.assign(v), e_.has_check = true);
    // The check record is copied byte for byte and must be exactly sizeof(CheckRecord) long.
    if (key == "check.record") return v.size() == sizeof(CheckRecord) && (std::memcpy(&e_.check, v.data(), v.size()), true);
    if (key == "check.location") return e_.checks_location.assign(v), true;
    if (key == "check.merchant") return e_.merchant_id.assign(v), true;
    if (key == "check.archive") return e_.archive_directory.assign(v), true;
    return false;
  }

  // The fields that must come together are all there.
  bool whole() const {
    auto has = [this](const char* key) { return seen_.count(key) != 0; };
    if (!has("invoice")) return false;
    if (has("archive.name") != has("archive.bytes") || has("archive.name") != has("archive.offset")) return false;
    // For invoice 5, the only accepted archive name is INV\5.INV.
    if (!e_.archive_name.empty() && e_.archive_name != "INV\\" + std::to_string(e_.invoice_number) + ".INV") return false;
    if (has("note.name") != has("note.bytes")) return false;
    if (has("customer.position") != has("customer.record")) return false;
    if (has("check.table") != has("check.record")) return false;
    for (const EntryLine& line : e_.lines) {
      // A line whose quantity, before or after never came keeps its default and fails here.
      if (line.record < 1 || line.quantity < 1 || line.before.empty() || line.after.empty()) return false;
    }
    return true;
  }

 private:
  bool set_line(std::string_view key, std::string_view v) {
    long long n = 0;
    if (key == "record") {
      // A record key opens a new line, and the keys after it fill that line until the next record.
      if (!whole_number(v, 1, INT32_MAX, n)) return false;
      e_.lines.push_back(EntryLine{});
      e_.lines.back().record = static_cast<long>(n);
      return true;
    }
    if (e_.lines.empty()) return false;  // a line's fields follow its record number
    EntryLine& line = e_.lines.back();
    if (key == "quantity") return whole_number(v, 1, 32767, n) && (line.quantity = static_cast<int>(n), true);
    if (key == "price") return real_number(v, line.price);
    if (key == "stockno") return line.stock_number.assign(v), true;
    // QUANTITY is stored in six characters, so before and after hold at most six.
    if (key == "before") return v.size() <= 6 && (line.before.assign(v), true);
    if (key == "after") return v.size() <= 6 && (line.after.assign(v), true);
    return false;
  }

  OrderEntry& e_;
  std::set<std::string> seen_;
};

bool effect_of(std::string_view name, Effect& effect) {
  for (Effect e : kEffects) {
    if (effect_name(e) == name) {
      effect = e;
      return true;
    }
  }
  return false;
}

}  // namespace

std::string_view effect_name(Effect effect) {
  switch (effect) {
    case Effect::counter: return "counter";
    case Effect::stock: return "stock";
    case Effect::archive: return "archive";
    case Effect::note: return "note";
    case Effect::customer: return "customer";
    case Effect::check: return "check";
  }
  // Reached only for a value outside the enumerators.
  return "";
}

std::string entry_text(const OrderEntry& e) {
  std::string out(kHeader);
  out += '\n';
  put(out, "invoice", std::to_string(e.invoice_number));
  put(out, "node", e.node);
  put(out, "caller", e.caller);
  put(out, "date", e.date);
  put(out, "time", e.time);
  put(out, "method", std::to_string(e.method));
  put(out, "total", number_text(e.total));
  for (const EntryLine& line : e.lines) {
    put(out, "line.record", std::to_string(line.record));
    put(out, "line.quantity", std::to_string(line.quantity));
    put(out, "line.price", number_text(line.price));
    put(out, "line.stockno", line.stock_number);
    put(out, "line.before", line.before);
    put(out, "line.after", line.after);
  }
  // Optional groups are written only when present and always whole, matching the pairs whole()
  // demands.
  if (!e.archive_name.empty()) {
    put(out, "archive.name", e.archive_name);
    put(out, "archive.offset", std::to_string(e.archive_offset));
    put(out, "archive.bytes", e.archive_bytes);
  }
  if (!e.note_name.empty()) {
    put(out, "note.name", e.note_name);
    put(out, "note.bytes", e.note_bytes);
  }
  if (e.customer.position >= 2) {
    put(out, "customer.position", std::to_string(e.customer.position));
    put(out, "customer.record", e.customer.bytes);
  }
  if (e.has_check) {
    put(out, "check.table", e.check_table);
    put(out, "check.record", std::string_view(reinterpret_cast<const char*>(&e.check), sizeof e.check));
    put(out, "check.location", e.checks_location);
    put(out, "check.merchant", e.merchant_id);
    put(out, "check.archive", e.archive_directory);
  }
  out += kEnd;
  out += '\n';
  return out;
}

std::string done_mark(Effect effect) { return std::string(kDone) + std::string(effect_name(effect)) + "\n"; }

bool read_entry(std::string_view text, OrderEntry& entry, std::string& problem) {
  // Starts from a default entry, so nothing from an earlier use of entry carries into this read.
  entry = OrderEntry{};
  Reader reader(text);
  std::string_view line;
  if (!reader.line(line) || line != kHeader) {
    problem = "it does not begin as an order journal entry";
    return false;
  }
  FieldSetter fields(entry);
  for (;;) {
    if (!reader.line(line)) {
      problem = "it ends before its end line";
      return false;
    }
    if (line == kEnd) break;
    // The key is everything before the last space, since lengths hold no spaces.
    size_t blank = line.rfind(' ');
    long long length = 0;
    std::string_view value;
    if (blank == std::string_view::npos || !whole_number(line.substr(blank + 1), 0, kValueLimit, length) ||
        !reader.bytes(static_cast<size_t>(length), value)) {
      problem = "a field is cut short or damaged";
      return false;
    }
    std::string_view key = line.substr(0, blank);
    if (!fields.set(key, value)) {
      // Only the first 40 characters of the key are quoted, however long it is.
      problem = "the field \"" + std::string(key.substr(0, 40)) + "\" is unknown, repeated or holds a value it cannot";
      return false;
    }
  }
  if (!fields.whole()) {
    problem = "fields that belong together are missing";
    return false;
  }
  // Marks: only whole lines count.  A mark cut short by a crash is as if it
  // had not been written.
  while (reader.line(line)) {
    Effect effect;
    // Unknown or malformed lines after end are skipped, and a repeated mark adds nothing to the
    // set.
    if (line.substr(0, kDone.size()) == kDone && effect_of(line.substr(kDone.size()), effect)) entry.done.insert(effect);
  }
  return true;
}

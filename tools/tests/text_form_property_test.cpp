// Write, dump, write: for random values in every field of every settings
// record, the record qmart-setup writes from a text form is dumped to a text
// that writes the very same bytes again, and dumps to the same text.  The
// texts written first spell values in every way the form allows (characters,
// CP437 glyphs, \xNN escapes), not only the way a dump spells them.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "platform/binary_file.h"
#include "platform/cp437.h"
#include "tools/record_kind.h"
#include "tools/slot_text_form.h"

namespace {

using Random = std::mt19937;

int between(Random& random, int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

std::string escaped(unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "\\x%02X", byte);
  return text;
}

// The bytes of a text value: anything but NUL.
std::string random_bytes(Random& random, size_t most) {
  std::string bytes(static_cast<size_t>(between(random, 0, static_cast<int>(most))), ' ');
  for (char& c : bytes) {
    // Half of them printable, so that blanks, '#' and backslashes meet letters.
    c = static_cast<char>(between(random, 0, 1) ? between(random, 0x20, 0x7E) : between(random, 1, 255));
  }
  return bytes;
}

// A decimal rate as the form takes it: mostly the fractions a store uses,
// sometimes one far out (within the million either way the form takes).
std::string random_rate(Random& random) {
  static const char* const shapes[] = {"%.0f", "%.1f", "%.4f", "%g", "%.3e", "%+.2f"};
  const char* shape = shapes[between(random, 0, 5)];
  double bound = between(random, 0, 4) == 0 ? 999999.0 : 1.0;
  double value = std::uniform_real_distribution<double>(-bound, bound)(random);
  if (between(random, 0, 3) == 0) value = between(random, 0, 100) / 100.0;
  char text[64];
  std::snprintf(text, sizeof text, shape, value);
  std::string s = text;
  if (s.rfind("0.", 0) == 0 && between(random, 0, 1)) s.erase(0, 1);  // ".05"
  return s;
}

std::string random_value(const SlotField& field, Random& random) {
  switch (field.kind) {
    case SlotKind::number:
      return between(random, 0, 5) == 0 ? std::string() : random_rate(random);
    case SlotKind::yes_no: {
      static const char* const answers[] = {"", "Y", "y", "N", "n"};
      return answers[between(random, 0, 4)];
    }
    default:
      return random_bytes(random, field.size - 1);
  }
}

// One of the spellings of `bytes` in a text form: each byte as itself (or its
// glyph) where that reads back unchanged, else, or at random, as \xNN.
std::string random_spelling(const std::string& bytes, Random& random) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    auto b = static_cast<unsigned char>(bytes[i]);
    bool at_end = i == 0 || i + 1 == bytes.size();
    bool plain = b > 0x20 && b < 0x7F && b != '\\' && b != '#';
    bool inner_blank = b == ' ' && !at_end;
    bool glyph = b >= 0x80 && b < 0xFF;
    if ((plain || inner_blank) && between(random, 0, 3) != 0) {
      text += static_cast<char>(b);
    } else if (glyph && between(random, 0, 3) != 0) {
      text += cp437_glyph(b);
    } else {
      text += escaped(b);
    }
  }
  return text;
}

struct Written {
  std::string record;
  std::string text;
};

// A text form of random values for every field, and the record it must give.
Written random_text_form(const RecordKind& kind, Random& random) {
  Written w{std::string(kind.record_size, '\0'), "# random values\n"};
  for (const SlotField& field : kind.fields) {
    if (field.kind == SlotKind::reserved) continue;
    std::string value = random_value(field, random);
    put_slot_text(w.record, field.offset, field.size, value);
    w.text += std::string(field.name) + " = " + random_spelling(value, random) + "\n";
  }
  return w;
}

TEST(TextFormProperty, WriteDumpWriteGivesTheSameBytesForEveryField) {
  Random random(12);
  for (const RecordKind* kind : record_kinds()) {
    for (int round = 0; round < 400; ++round) {
      Written expected = random_text_form(*kind, random);
      TextFormResult first = record_from_text_form(*kind, expected.text, "in.txt");
      ASSERT_TRUE(first.errors.empty()) << first.errors.front() << "\n" << expected.text;
      ASSERT_EQ(first.record, expected.record) << expected.text;

      std::string dumped = text_form_of_record(*kind, first.record, true);
      TextFormResult second = record_from_text_form(*kind, dumped, "dump.txt");
      ASSERT_TRUE(second.errors.empty()) << second.errors.front() << "\n" << dumped;
      ASSERT_EQ(second.record, first.record) << dumped;
      ASSERT_EQ(text_form_of_record(*kind, second.record, true), dumped);
    }
  }
}

}  // namespace

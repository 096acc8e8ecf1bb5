/*
 * Unit tests of the text form. text_form builds a form naming every non-reserved field, with
 * chosen values and the others empty. expect_round_trip writes that form and checks each slot's
 * text and that reserved bytes stay NUL. It then dumps the record with secrets shown and writes
 * the dump again to the same bytes. Further tests cover refused lines, missing fields, mixed-case
 * names with CRLF and a byte-order mark, values that only warn, the hidden service password, and
 * every byte through encode_text_value and decode_text_value.
 */
#include "tools/slot_text_form.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tools/record_kind.h"
#include "tools/text_value.h"

namespace {

// text goes after "name = " in the form; stored is what field_text must read from the slot, which
// differs where escapes, glyphs or trailing comments are involved.
struct FieldValue {
  std::string field;
  std::string text;    // as written in the text form
  std::string stored;  // the slot's text in the record
};

// A text form naming every field: the given values, the others empty.
std::string text_form(const RecordKind& kind, const std::vector<FieldValue>& values) {
  std::map<std::string, std::string> given;
  for (const FieldValue& v : values) given[v.field] = v.text;
  std::string text = "# test settings\n\n";
  for (const SlotField& field : kind.fields) {
    if (field.kind == SlotKind::reserved) continue;
    // For fields not listed, given[] yields an empty string, which gives a "name = " line that
    // stores an empty value.
    text += std::string(field.name) + " = " + given[std::string(field.name)] + "\n";
  }
  return text;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

// text -> record -> text -> record: the values land in their slots, reserved
// slots stay NUL, and the dump reads back to the same bytes.
void expect_round_trip(const RecordKind& kind, const std::vector<FieldValue>& values) {
  TextFormResult first = record_from_text_form(kind, text_form(kind, values), "in.txt");
  ASSERT_TRUE(first.errors.empty()) << joined(first.errors);
  ASSERT_EQ(first.record.size(), kind.record_size);
  for (const FieldValue& v : values) {
    EXPECT_EQ(field_text(first.record, *find_field(kind.fields, v.field)), v.stored) << v.field;
  }
  for (const SlotField& field : kind.fields) {
    if (field.kind == SlotKind::reserved) {
      EXPECT_EQ(first.record.substr(field.offset, field.size), std::string(field.size, '\0')) << field.name;
    }
  }
  // Secrets are shown so that the dump names every field; a hidden secret would come back as
  // missing.
  std::string dumped = text_form_of_record(kind, first.record, true);
  TextFormResult second = record_from_text_form(kind, dumped, "dump.txt");
  ASSERT_TRUE(second.errors.empty()) << joined(second.errors) << dumped;
  EXPECT_EQ(second.record, first.record) << dumped;
}

TEST(TextForm, ConfigRoundTripAtSlotLimits) {
  // Values sit at their limits: 80 B's and 34 S's fill their fields. é and è become CP437 0x82 and
  // 0x8A, and the trailing comment is dropped. "\x5Cx41" decodes only once, to a backslash
  // followed by "x41". Plain backslashes in checks_location pass through, and \x20 keeps edge
  // blanks that stripping would remove.
  expect_round_trip(config_record_kind(), {
      {"board_name", std::string(80, 'B'), std::string(80, 'B')},
      {"processor_name", "Café Crème Processing  # a comment", "Caf\x82 Cr\x8Ame Processing"},
      {"handling_rate", "0.03", "0.03"},
      {"sales_tax_rate", "-1.5e-2", "-1.5e-2"},
      {"vtax_rate", std::string(80, '0'), std::string(80, '0')},
      {"tax_state", "ALL", "ALL"},
      {"accept_visa", "Y", "Y"},
      {"accept_mastercard", "y", "y"},
      {"accept_discover", "N", "N"},
      {"pst_on_gst", "Y", "Y"},
      {"ship_method_1", std::string(34, 'S'), std::string(34, 'S')},
      {"ship_method_2", "UPS #2 Ground", "UPS #2 Ground"},
      {"ship_method_3", "\\x20padded\\x20", " padded "},
      {"ship_method_4", "╔═ Box ═╗", "\xC9\xCD Box \xCD\xBB"},
      {"ship_method_5", "tab\\x09and bell\\x07 \\x23 \\xff #x", "tab\tand bell\x07 # \xff #x"},
      {"title_screen", "TITLEPIC.ANS", "TITLEPIC.ANS"},
      {"document_template", "Y", "Y"},
      {"checks_location", "C:\\QMART\\CHECKS\\", "C:\\QMART\\CHECKS\\"},
      {"archive_template", "A\\x5Cx41.TPL", "A\\x41.TPL"},
      {"ask_tax_exemption", "", ""},
  });
}

TEST(TextForm, CheckRoundTripAtSlotLimits) {
  // modem_init loses its trailing comment; archive_directory fills 80 characters and ends in a
  // backslash.
  expect_round_trip(check_record_kind(), {
      {"merchant_id", "12345", "12345"},
      {"check_memo", std::string(40, 'm'), std::string(40, 'm')},
      {"verify_code", "V", "V"},
      {"entered_by", "QMS", "QMS"},
      {"record_checks", "Y", "Y"},
      {"type_switch", "P", "P"},
      {"irq_number", "4", "4"},
      {"line_speed", "115200", "115200"},
      {"service_phone", std::string(25, '9'), std::string(25, '9')},
      {"modem_init", "&F&C1&D2  # factory settings", "&F&C1&D2"},
      {"login_name", "JOHN SMITH", "JOHN SMITH"},
      {"conference", "1234", "1234"},
      {"archive_directory", std::string(79, 'd') + "\\", std::string(79, 'd') + "\\"},
      {"bank_details", "Y", "Y"},
  });
}

struct Refusal {
  const char* kind;
  std::string line;       // replaces the field's line, or is added
  const char* expected;   // part of the error
};

TEST(TextForm, RefusalsNameTheFileLineFieldAndLimit) {
  const Refusal cases[] = {
      {"config", "colour_scheme = blue", "in.txt:40: unknown field \"colour_scheme\" in QMART.CNF"},
      {"config", "board_name = " + std::string(81, 'x'), "board_name: too long: 81 characters, the field holds at most 80"},
      {"config", "title_screen = TITLESCREEN.ANS", "title_screen: too long: 15 characters, the field holds at most 12"},
      {"config", "ship_method_1 = ╔" + std::string(80, '='), "too long: 81 characters"},
      {"config", "gst_rate = seven", "gst_rate: not a number: \"seven\""},
      {"config", "gst_rate = 1,5", "not a number"},
      {"config", "gst_rate = 0x10", "not a number"},
      {"config", "gst_rate = inf", "not a number"},
      {"config", "gst_rate = 1e", "not a number"},
      {"config", "gst_rate = .", "not a number"},
      {"config", "accept_visa = yes", "accept_visa: too long: 3 characters, the field holds at most 1"},
      {"config", "accept_visa = X", "accept_visa: a switch is Y or N"},
      {"config", "board_name = A\\x00B", "\\x00 cannot be stored"},
      {"config", "board_name = \xE9t\xE9", "not UTF-8"},
      {"config", "board_name = 10 €", "the character U+20AC has no CP437 form"},
      {"config", "gst_rate = \\x1B[2J", "not a number: \"\\x1B[2J\""},
      {"config", "gst_rate = 1e300", "in.txt:36: gst_rate: out of range: 1e300"},
      {"config", "gst_rate = 1e99999", "gst_rate: out of range"},
      {"config", "sales_tax_rate = -1000001", "sales_tax_rate: out of range: -1000001"},
      {"config", "handling_rate = 1.5e6", "out of range"},
      {"config", std::string("board_name = A\0B", 16), "in.txt:3: board_name: a NUL byte cannot be stored"},
      {"check", std::string("login_name = QUILL\0STORE", 24), "login_name: a NUL byte cannot be stored"},
      {"config", "just some words", "in.txt:40: expected \"name = value\""},
      {"config", "board_name = again", "in.txt:40: board_name: given twice (first on line 3)"},
      {"check", "merchant_id = 123456", "merchant_id: too long: 6 characters, the field holds at most 5"},
      {"check", "conference = 12345", "conference: too long"},
      {"check", "reserved_194 = x", "unknown field \"reserved_194\""},
      {"check", "bank_details = Yes", "too long"},
  };
  for (const Refusal& k : cases) {
    const RecordKind& kind = *find_record_kind(k.kind);
    std::string text = text_form(kind, {});
    // The field name is the text before the first blank; a line naming no field, such as "just
    // some words", finds no match and is appended.
    std::string name = k.line.substr(0, k.line.find(' '));
    size_t at = text.find("\n" + name + " = \n");
    // The "again" case is appended rather than replacing, so that board_name appears twice.
    bool replaces = at != std::string::npos && k.line.find("again") == std::string::npos;
    if (replaces) {
      // Replaces "name = ", the name plus three characters, with the case's line and keeps the old
      // newline after it; "gst_rate = " becomes "gst_rate = seven".
      text.replace(at + 1, name.size() + 3, k.line);
    } else {
      text += k.line + "\n";
    }
    TextFormResult result = record_from_text_form(kind, text, "in.txt");
    // The record must stay empty whenever any error was found.
    EXPECT_TRUE(result.record.empty()) << k.line;
    EXPECT_NE(joined(result.errors).find(k.expected), std::string::npos)
        << k.line << "\n got: " << joined(result.errors);
  }
}

TEST(TextForm, MissingFieldsAreRefusedAndNamesIgnoreCase) {
  const RecordKind& kind = config_record_kind();
  std::string text = text_form(kind, {{"board_name", "X", "X"}});
  size_t at = text.find("checks_location");
  // Removes the checks_location line together with its newline, so exactly one missing error is
  // expected.
  text.erase(at, text.find('\n', at) - at + 1);
  TextFormResult result = record_from_text_form(kind, text, "in.txt");
  ASSERT_EQ(result.errors.size(), 1u) << joined(result.errors);
  EXPECT_NE(result.errors[0].find("in.txt: checks_location: missing"), std::string::npos);

  text = text_form(kind, {});
  // Only the field line holds "board_name", since the header is "# test settings".
  text.replace(text.find("board_name"), 10, "BOARD_NAME");
  text = "\xEF\xBB\xBF" + text;  // an editor's byte-order mark
  // Turns each \n into \r\n; pos moves on by two to step past the \r and \n just made.
  for (size_t pos = 0; (pos = text.find('\n', pos)) != std::string::npos; pos += 2) text.insert(pos, "\r");
  result = record_from_text_form(kind, text, "in.txt");
  EXPECT_TRUE(result.errors.empty()) << joined(result.errors);
}

TEST(TextForm, WarningsForValuesThatFitButMislead) {
  const struct {
    const char* kind;
    FieldValue value;
    const char* expected;
  } cases[] = {
      {"config", {"sales_tax_rate", "5", ""}, "5 means 500 per cent"},
      {"config", {"pst_on_gst", "y", ""}, "only with an upper-case Y"},
      {"config", {"title_screen", "yes.ans", ""}, "names the screen file"},
      {"config", {"tax_state", "Texas", ""}, "only the first 4 characters are used"},
      {"config", {"ship_method_2", std::string(35, 'x'), ""}, "only the first 34 characters"},
      {"check", {"bank_details", "y", ""}, "only with an upper-case Y"},
      {"check", {"line_speed", "14400", ""}, "wiredrop dials only at"},
  };
  for (const auto& k : cases) {
    const RecordKind& kind = *find_record_kind(k.kind);
    // Warnings never stop the write: each case must give a record and no errors.
    TextFormResult result = record_from_text_form(kind, text_form(kind, {k.value}), "in.txt");
    EXPECT_TRUE(result.errors.empty()) << joined(result.errors);
    EXPECT_FALSE(result.record.empty());
    EXPECT_NE(joined(result.warnings).find(k.expected), std::string::npos)
        << k.value.field << "\n got: " << joined(result.warnings);
  }
}

TEST(TextForm, DumpHidesTheServicePasswordUnlessAsked) {
  const RecordKind& kind = check_record_kind();
  TextFormResult result = record_from_text_form(kind, text_form(kind, {{"merchant_id", "98765", ""}}), "in.txt");
  ASSERT_TRUE(result.errors.empty());
  std::string hidden = text_form_of_record(kind, result.record, false);
  EXPECT_EQ(hidden.find("98765"), std::string::npos);
  // The name is padded to the widest field name before " =", hence the run of blanks.
  EXPECT_NE(hidden.find("merchant_id       = (hidden"), std::string::npos) << hidden;
  // Written back as it stands, the hidden field is refused as missing, not stored as a mask.
  TextFormResult again = record_from_text_form(kind, hidden, "dump.txt");
  EXPECT_NE(joined(again.errors).find("merchant_id: missing"), std::string::npos);
  EXPECT_NE(text_form_of_record(kind, result.record, true).find("= 98765"), std::string::npos);
}

TEST(TextValue, EveryByteSurvivesTheTextForm) {
  // Each byte from 1 to 255 is tried alone, between letters and between blanks; NUL is left out
  // because it cannot be stored.
  for (int b = 1; b < 256; ++b) {
    for (std::string bytes : {std::string(1, static_cast<char>(b)), "a" + std::string(1, static_cast<char>(b)) + "z",
                              " " + std::string(1, static_cast<char>(b)) + " "}) {
      std::string text = encode_text_value(bytes);
      std::string back, error;
      ASSERT_TRUE(decode_text_value(text, back, error)) << b << " " << error;
      EXPECT_EQ(back, bytes) << b << " as " << text;
    }
  }
}

}  // namespace

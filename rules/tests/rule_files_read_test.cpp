// The rule files QMART.STD, QMART.WGT and QMART.PNT: reading good, short,
// damaged and missing files, creating QMART.STD, the scrambling, and the
// writers and text forms read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "rules/breaks.h"
#include "rules/handling.h"
#include "rules/scramble.h"
#include "rules/text_form.h"
#include "rules/weight.h"

namespace {

namespace fs = std::filesystem;

// Each test works in its own temporary directory. put and get write and read raw bytes in binary
// mode, so CR LF endings and NUL bytes pass through unchanged.
class RuleFileIo : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qm_rule_files_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string at(const std::string& name) const { return (dir_ / name).string(); }
  void put(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  std::string get(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  fs::path dir_;
};

// A file line as the operator's tool stores it: scrambled, CR LF ended.
std::string stored(const std::string& plain_line) { return scramble_line(plain_line) + "\r\n"; }

// Texts right-aligned in 5-character columns, one after another.
std::string columns(std::initializer_list<std::string> texts) {
  // Each text is padded on the left to 5 characters; a longer text is kept whole and pushes later
  // columns right. For example, 5.00, 10 and 0.05 become " 5.00   10 0.05", which is 15
  // characters.
  std::string line;
  for (const std::string& t : texts) line += std::string(t.size() < 5 ? 5 - t.size() : 0, ' ') + t;
  return line;
}

// Scrambling twice must give the line back, which lets the same function serve for both writing
// and reading the files.
TEST(RuleFileScramble, IsItsOwnInverseAndLeavesKeyLettersAlone) {
  std::string line = "  5.00   10 0.05Y 123456789.-+ eE";
  EXPECT_NE(scramble_line(line), line);
  EXPECT_EQ(scramble_line(scramble_line(line)), line);
  // A character equal to its key letter is stored as itself.
  EXPECT_EQ(scramble_line(std::string(kRuleFileKey)), std::string(kRuleFileKey));
  // Everything the writers put in a column survives a text file.
  std::string columns;
  // The sample puts every character a column may hold at many positions along the line.
  for (int i = 0; i < 60; ++i) columns += "0123456789 .-e+"[i % 15];
  EXPECT_TRUE(scrambled_line_storable(scramble_line(columns)));
  // The 16th position, where a weight line keeps its flag, holds a Y unchanged after scrambling.
  EXPECT_EQ(scramble_line(std::string(15, ' ') + "Y")[15], 'Y');
}

TEST_F(RuleFileIo, WeightFileColumnsAndFlag) {
  put("QMART.WGT", stored(columns({"5.00", "10", "0.05"})) +        // 15 data characters: never flat
                       stored(columns({"9.50", "0", "0.1"}) + "Y") +  // flat
                       stored("12.5 abc  x.25 y") +     // junk reads as 0, number prefixes count
                       stored("3.5") +                  // short line
                       "");                            // line 5 missing
  std::optional<ShippingTable> table = read_weight_file(at("qmart.wgt"));
  ASSERT_TRUE(table);
  const auto& r = table->rules;
  EXPECT_EQ(r[0].base, 5.00);
  EXPECT_EQ(r[0].included_pounds, 10);
  EXPECT_EQ(r[0].per_ounce, 0.05);
  EXPECT_FALSE(r[0].flat);
  EXPECT_TRUE(r[1].flat);
  EXPECT_EQ(r[1].base, 9.50);
  EXPECT_EQ(r[2].base, 12.5);
  EXPECT_EQ(r[2].included_pounds, 0);
  EXPECT_EQ(r[2].per_ounce, 0);
  EXPECT_TRUE(r[2].flat);
  EXPECT_EQ(r[3].base, 3.5);
  EXPECT_EQ(r[3].per_ounce, 0);
  EXPECT_EQ(r[4].base, 0);
  EXPECT_FALSE(r[4].flat);
}

TEST_F(RuleFileIo, AnOverlongWeightLineDoesNotShiftTheOthers) {
  put("QMART.WGT", stored(columns({"5.00", "10", "0.05"}) + "N" + std::string(200, '9')) +
                       stored(columns({"7.00", "1", "0.2"})));
  std::optional<ShippingTable> table = read_weight_file(at("QMART.WGT"));
  ASSERT_TRUE(table);
  EXPECT_EQ(table->rules[0].base, 5.00);
  EXPECT_EQ(table->rules[1].base, 7.00);
  EXPECT_EQ(table->rules[1].per_ounce, 0.2);
  EXPECT_EQ(table->rules[2].base, 0);
}

// Any column that would give NaN or infinity reads 0 instead, while negative and very small values
// are kept as written.
TEST_F(RuleFileIo, NumbersNeverBecomeNaNOrInfinity) {
  put("QMART.WGT", stored(columns({"nan", "inf", "0x1p3"})) + stored(columns({"1e999", "99999"})) +
                       stored(columns({"-25e0", "-3", "1e-99"})));
  std::optional<ShippingTable> table = read_weight_file(at("QMART.WGT"));
  ASSERT_TRUE(table);
  EXPECT_EQ(table->rules[0].base, 0);
  EXPECT_EQ(table->rules[0].included_pounds, 0);
  EXPECT_EQ(table->rules[0].per_ounce, 0);  // "0x1p3" reads as its 0
  EXPECT_EQ(table->rules[1].base, 0);       // out of range
  EXPECT_EQ(table->rules[1].included_pounds, 99999);
  EXPECT_EQ(table->rules[2].base, -25);
  EXPECT_EQ(table->rules[2].included_pounds, -3);
  EXPECT_EQ(table->rules[2].per_ounce, 1e-99);
}

TEST_F(RuleFileIo, PriceBreakPairs) {
  std::string line1 = columns({"100", "0.10", "500", ".05", "", "", "", "", "1000", "0.02"});
  std::string line2 = columns({"5000", "0"});
  put("QMART.PNT", stored(line1) + stored(line2) + stored("99999 9999999999999"));
  std::optional<PriceBreakTable> table = read_price_break_file(at("QMART.PNT"));
  ASSERT_TRUE(table);
  const auto& b = table->breaks;
  EXPECT_EQ(b[0].threshold, 100);
  EXPECT_EQ(b[0].markup, 0.10);
  EXPECT_EQ(b[1].threshold, 500);
  EXPECT_EQ(b[1].markup, 0.05);
  EXPECT_EQ(b[2].threshold, 0);  // blank columns
  EXPECT_EQ(b[4].threshold, 1000);
  EXPECT_EQ(b[4].markup, 0.02);
  EXPECT_EQ(b[5].threshold, 5000);
  EXPECT_EQ(b[6].threshold, 0);  // a third line is not read
  EXPECT_EQ(b[9].markup, 0);
}

// A missing file or a directory gives no table, but an empty file gives a table of zero breaks.
TEST_F(RuleFileIo, MissingOrEmptyRuleFiles) {
  EXPECT_FALSE(read_weight_file(at("QMART.WGT")));
  EXPECT_FALSE(read_price_break_file(at("QMART.PNT")));
  fs::create_directory(dir_ / "QMART.WGT");  // a directory is no file
  EXPECT_FALSE(read_weight_file(at("QMART.WGT")));
  put("QMART.PNT", "");
  std::optional<PriceBreakTable> empty = read_price_break_file(at("QMART.PNT"));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->breaks[0].threshold, 0);
}

// A missing QMART.STD is written as four 6-byte slots of 0.00 followed by two NULs, 24 bytes in
// all, and the charges passed in are reset to 0. The second read, under a lowercase name, finds
// the new file.
TEST_F(RuleFileIo, HandlingFileIsCreatedWhenMissing) {
  HandlingCharges charges;
  charges.cod = 9;
  EXPECT_EQ(read_handling_file(at("QMART.STD"), charges), HandlingFileRead::created);
  EXPECT_EQ(charges.cod, 0);
  std::string made = get("QMART.STD");
  EXPECT_EQ(made, std::string("0.00\0\0" "0.00\0\0" "0.00\0\0" "0.00\0\0", 24));
  EXPECT_EQ(read_handling_file(at("qmart.std"), charges), HandlingFileRead::read);
}

// Each 6-byte slot is read up to its first NUL or its end. With no NULs, each slot is six digits.
// A short record leaves the later slots at 0, a leading number such as 4.5 in 4.5zz is kept, and
// text or nan reads as 0.
TEST_F(RuleFileIo, HandlingSlotsShortAndDamaged) {
  struct Case {
    std::string record;
    double cod, money_order, credit_card, check;
  } cases[] = {
      {std::string("3.50\0\0" "1\0\0\0\0\0" "2.25\0\0" "0.00\0\0", 24), 3.50, 1, 2.25, 0},
      {std::string("3.50\0\0" "1", 7), 3.50, 1, 0, 0},               // short
      {"123456789012345678901234", 123456, 789012, 345678, 901234},  // no NULs
      {std::string("abc\0\0\0" "-2\0xx\0" "nan\0\0\0" "4.5zz\0", 24), 0, -2, 0, 4.5},
      {"", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    HandlingCharges h = handling_from_record(c.record);
    EXPECT_EQ(h.cod, c.cod);
    EXPECT_EQ(h.money_order, c.money_order);
    EXPECT_EQ(h.credit_card, c.credit_card);
    EXPECT_EQ(h.check, c.check);
  }
}

// Whether QMART.STD is a directory or its parent is a plain file, the read reports unavailable and
// every charge is left at 0.
TEST_F(RuleFileIo, UnreadableOrUncreatableHandlingFileGivesZeroCharges) {
  fs::create_directory(dir_ / "QMART.STD");  // there, but no file to read
  HandlingCharges charges;
  charges.cod = 1;
  EXPECT_EQ(read_handling_file(at("QMART.STD"), charges), HandlingFileRead::unavailable);
  EXPECT_EQ(charges.cod, 0);
  put("store", "a file where the store directory should be");
  EXPECT_EQ(read_handling_file(at("store/QMART.STD"), charges), HandlingFileRead::unavailable);
}

TEST_F(RuleFileIo, WritersReadBackTheSameValues) {
  HandlingCharges charges{3.5, 0, 12.75, -0.5};
  ShippingTable shipping;
  shipping.rules[0] = {5.00, 10, 0.05, false};
  shipping.rules[1] = {9.50, 0, 0, true};
  shipping.rules[4] = {99999, 99999, 0.125, false};
  PriceBreakTable breaks;
  breaks.breaks[0] = {100, 0.1};
  breaks.breaks[5] = {5000, -0.05};
  breaks.breaks[9] = {1e9, 0.0125};
  std::string error;
  ASSERT_TRUE(write_handling_file(at("QMART.STD"), charges, error)) << error;
  ASSERT_TRUE(write_weight_file(at("QMART.WGT"), shipping, error)) << error;
  ASSERT_TRUE(write_price_break_file(at("QMART.PNT"), breaks, error)) << error;

  EXPECT_EQ(get("QMART.STD").size(), kHandlingRecordSize);
  HandlingCharges h;
  EXPECT_EQ(read_handling_file(at("QMART.STD"), h), HandlingFileRead::read);
  EXPECT_EQ(h.cod, 3.5);
  EXPECT_EQ(h.money_order, 0);
  EXPECT_EQ(h.credit_card, 12.75);
  EXPECT_EQ(h.check, -0.5);

  std::string wgt = get("QMART.WGT");
  EXPECT_EQ(wgt.substr(0, 17), scramble_line("    5   10 0.05") + "\r\n");
  std::optional<ShippingTable> s = read_weight_file(at("QMART.WGT"));
  ASSERT_TRUE(s);
  for (int k = 0; k < kShippingMethods; ++k) {
    EXPECT_EQ(s->rules[k].base, shipping.rules[k].base) << k;
    EXPECT_EQ(s->rules[k].included_pounds, shipping.rules[k].included_pounds) << k;
    EXPECT_EQ(s->rules[k].per_ounce, shipping.rules[k].per_ounce) << k;
    EXPECT_EQ(s->rules[k].flat, shipping.rules[k].flat) << k;
  }
  std::optional<PriceBreakTable> b = read_price_break_file(at("QMART.PNT"));
  ASSERT_TRUE(b);
  for (int j = 0; j < kPriceBreaks; ++j) {
    EXPECT_EQ(b->breaks[j].threshold, breaks.breaks[j].threshold) << j;
    EXPECT_EQ(b->breaks[j].markup, breaks.breaks[j].markup) << j;
  }
}

// A value wider than its column fails the write, with an error naming the 1-based method or break,
// and the file already on disk is left as it was. A NaN handling charge leaves no file behind.
TEST_F(RuleFileIo, WritersRefuseValuesThatDoNotFitAndKeepTheOldFile) {
  std::string error;
  ShippingTable shipping;
  shipping.rules[2].base = 123456;
  put("QMART.WGT", "old");
  EXPECT_FALSE(write_weight_file(at("QMART.WGT"), shipping, error));
  EXPECT_NE(error.find("method 3"), std::string::npos) << error;
  EXPECT_EQ(get("QMART.WGT"), "old");

  PriceBreakTable breaks;
  breaks.breaks[7].markup = 0.123456;
  EXPECT_FALSE(write_price_break_file(at("QMART.PNT"), breaks, error));
  EXPECT_NE(error.find("break 8"), std::string::npos) << error;

  HandlingCharges charges;
  charges.check = NAN;
  EXPECT_FALSE(write_handling_file(at("QMART.STD"), charges, error));
  EXPECT_FALSE(fs::exists(dir_ / "QMART.STD"));
}

// The dumps carry a flat flag, a negative markup and a five-digit threshold through the parse
// unchanged.
TEST(RuleFileTextForms, DumpsParseBackToTheSameValues) {
  HandlingCharges charges{3.5, 0, 12.75, 1.25};
  HandlingCharges h;
  std::string error;
  ASSERT_TRUE(parse_handling_text(handling_text(charges), h, error)) << error;
  EXPECT_EQ(h.cod, 3.5);
  EXPECT_EQ(h.credit_card, 12.75);
  EXPECT_EQ(h.check, 1.25);

  ShippingTable shipping;
  shipping.rules[0] = {5.00, 10, 0.05, false};
  shipping.rules[3] = {9.5, 2, 0.125, true};
  ShippingTable s;
  ASSERT_TRUE(parse_weight_text(weight_text(shipping), s, error)) << error;
  EXPECT_EQ(s.rules[0].per_ounce, 0.05);
  EXPECT_EQ(s.rules[3].included_pounds, 2);
  EXPECT_TRUE(s.rules[3].flat);
  EXPECT_FALSE(s.rules[0].flat);

  PriceBreakTable breaks;
  breaks.breaks[0] = {100, 0.1};
  breaks.breaks[9] = {99999, -0.05};
  PriceBreakTable b;
  ASSERT_TRUE(parse_price_break_text(price_break_text(breaks), b, error)) << error;
  EXPECT_EQ(b.breaks[9].threshold, 99999);
  EXPECT_EQ(b.breaks[9].markup, -0.05);
}

// Operator text may have # comments, blank lines, CR LF endings, extra blanks and rows in any
// order, with the first word picking the method. Flat may be a lowercase y, method names match in
// any case, and anything not given stays 0.
TEST(RuleFileTextForms, OperatorTextWithCommentsAndGaps) {
  std::string error;
  ShippingTable s;
  ASSERT_TRUE(parse_weight_text("# ground and air\n\n  3  4.50 5 .10 y  # heavy\r\n1 2 0 0.5\n", s, error)) << error;
  EXPECT_EQ(s.rules[2].base, 4.5);
  EXPECT_EQ(s.rules[2].per_ounce, 0.1);
  EXPECT_TRUE(s.rules[2].flat);
  EXPECT_EQ(s.rules[0].base, 2);
  EXPECT_FALSE(s.rules[0].flat);
  EXPECT_EQ(s.rules[1].base, 0);

  HandlingCharges h;
  ASSERT_TRUE(parse_handling_text("COD 3.50\nCheck 1\n", h, error)) << error;
  EXPECT_EQ(h.cod, 3.5);
  EXPECT_EQ(h.check, 1);
  EXPECT_EQ(h.money_order, 0);
}

TEST(RuleFileTextForms, MistakesAreNamedWithTheirLine) {
  struct Case {
    const char* form;
    const char* error_part;
  } weight_cases[] = {
      {"6 1 1 1\n", "line 1: the shipping method must be a number from 1 to 5"},
      {"1 1 1 1\n\n1 2 2 2\n", "line 3: the shipping method 1 is given twice"},
      {"1 1 1\n", "expected: method base included_pounds per_ounce"},
      {"1 abc 1 1\n", "base \"abc\" is not a number"},
      {"1 nan 1 1\n", "base \"nan\" is not a number"},
      {"1 1 1.5 1\n", "included_pounds \"1.5\" is not a whole number"},
      {"1 123456 1 1\n", "does not fit in 5 characters"},
      {"1 1 1 1 maybe\n", "flat must be Y or N"},
  };
  for (const Case& c : weight_cases) {
    ShippingTable s;
    std::string error;
    EXPECT_FALSE(parse_weight_text(c.form, s, error)) << c.form;
    EXPECT_NE(error.find(c.error_part), std::string::npos) << error;
  }
  std::string error;
  HandlingCharges h;
  EXPECT_FALSE(parse_handling_text("visa 3\n", h, error));
  EXPECT_NE(error.find("unknown payment method"), std::string::npos) << error;
  EXPECT_FALSE(parse_handling_text("cod\n", h, error));
  EXPECT_FALSE(parse_handling_text("cod 1\ncod 2\n", h, error));
  PriceBreakTable b;
  EXPECT_FALSE(parse_price_break_text("11 1 1\n", b, error));
  EXPECT_FALSE(parse_price_break_text("1 1e999 1\n", b, error));
  EXPECT_FALSE(parse_price_break_text("1 100\n", b, error));
}

}  // namespace

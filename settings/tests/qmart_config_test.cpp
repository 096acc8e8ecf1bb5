/*
 * Checks the QMART.CNF record and its reader. It covers field tiling, each field from its offset,
 * the switch rules, numbers parsed as strtod parses them, significant lengths and trims, short,
 * long and garbage files, finding the file without regard to case, and a save that reads back the
 * same. Unlike the CK.DAT settings, qmart_config_from_record needs no separate trim call. Its
 * texts come back trimmed and cut to their significant length, its numbers as doubles and its
 * switches as bools.
 */
#include "settings/qmart_config.h"

#include <gtest/gtest.h>

#include <string>

#include "settings/tests/test_files.h"

namespace {

// The field table must tile the record exactly: a slip in one offset would
// shift every field read after it.
TEST(QmartConfigLayout, FieldsTileTheRecord) {
  size_t next = 0;
  for (const SlotField& field : qmart_config_fields()) {
    EXPECT_EQ(field.offset, next) << field.name;
    next = field.offset + field.size;
  }
  EXPECT_EQ(next, kQmartConfigSize);
}

// Texts placed at their documented offsets, read back through the working copies.
TEST(QmartConfigRead, EveryFieldFromItsOffset) {
  std::string r(kQmartConfigSize, '\0');
  // Bytes in the reserved slot must not reach any field.
  poke(r, 0, "ZZ");  // reserved, never read
  poke(r, 2, "  Harbour Lights BBS  ");
  poke(r, 83, "reserved text");
  // The tab and the byte 1 lie in the range trimmed from the start, so only "CardCo" remains.
  poke(r, 164, "\t\x01" "CardCo");
  poke(r, 245, "0.03");
  poke(r, 326, " 0.0625 ");
  poke(r, 488, "  ca ");
  // Nineteen two-byte switch slots run from 569 to 605. With all of them "Y", every boolean must
  // be true.
  const size_t switches[] = {569, 571, 573, 575, 577, 579, 581, 583, 585, 587,
                             589, 591, 593, 595, 597, 599, 601, 603, 605};
  for (size_t at : switches) poke(r, at, "Y");
  poke(r, 607, "UPS Ground");
  poke(r, 688, "Second Day Air");
  poke(r, 769, "Next Day");
  poke(r, 850, "Postal Service");
  poke(r, 931, "Pick up at the shop");
  poke(r, 1012, "TITLE.ANS");
  poke(r, 1025, "0.1");
  poke(r, 1106, "ARCHIVE.TPL");
  poke(r, 1119, "INVOICE.TPL");
  poke(r, 1132, "0.07");
  // Exponent notation is accepted, so "8e-2" reads as 0.08.
  poke(r, 1213, "8e-2");
  // The trailing blank is trimmed, but unlike the CK.DAT archive directory, no backslash is
  // appended.
  poke(r, 1294, "C:\\QMART\\CHECKS ");
  poke(r, 1375, "y");

  QmartConfig c = qmart_config_from_record(r);
  EXPECT_EQ(c.board_name, "Harbour Lights BBS");
  EXPECT_EQ(c.processor_name, "CardCo");
  EXPECT_DOUBLE_EQ(c.handling_rate, 0.03);
  EXPECT_DOUBLE_EQ(c.sales_tax_rate, 0.0625);
  EXPECT_EQ(c.tax_state, "ca");
  EXPECT_TRUE(c.accept_diners_ancillary && c.accept_diners_club && c.accept_american_express &&
              c.accept_carte_blanche && c.accept_visa && c.accept_mastercard && c.accept_discover &&
              c.accept_bankcard && c.use_pnt_table && c.accept_cod && c.accept_money_order && c.accept_check &&
              c.accept_credit_card && c.pst_on_gst && c.mask_card_number && c.handling_credit_card &&
              c.handling_cod && c.handling_money_order && c.handling_check);
  EXPECT_EQ(ship_method(c, 1), "UPS Ground");
  EXPECT_EQ(ship_method(c, 2), "Second Day Air");
  EXPECT_EQ(ship_method(c, 3), "Next Day");
  EXPECT_EQ(ship_method(c, 4), "Postal Service");
  EXPECT_EQ(ship_method(c, 5), "Pick up at the shop");
  // Shipping methods are numbered 1 to 5; 0 and 6 give an empty text.
  EXPECT_EQ(ship_method(c, 0), "");
  EXPECT_EQ(ship_method(c, 6), "");
  EXPECT_EQ(c.title_screen, "TITLE.ANS");
  EXPECT_DOUBLE_EQ(c.vtax_rate, 0.1);
  EXPECT_EQ(c.archive_template, "ARCHIVE.TPL");
  EXPECT_EQ(c.document_template, "INVOICE.TPL");
  EXPECT_DOUBLE_EQ(c.gst_rate, 0.07);
  EXPECT_DOUBLE_EQ(c.pst_rate, 0.08);
  EXPECT_EQ(c.checks_location, "C:\\QMART\\CHECKS");
  EXPECT_TRUE(c.ask_tax_exemption);
}

// An ordinary switch is on when its first character after the start trim is "Y" or "y". pst_on_gst
// needs the trimmed text to be exactly "Y", so "y", "YY" and "Yx" leave it off while " Y" turns it
// on.
struct SwitchCase {
  const char* slot;  // the two bytes of the slot
  bool on;           // an ordinary switch
  bool pst_on;       // pst_on_gst, which asks for exactly "Y"
};

TEST(QmartConfigRead, SwitchesByFirstCharacterAndPstByExactY) {
  const SwitchCase cases[] = {
      {"Y\0", true, true},  {"y\0", true, false}, {"N\0", false, false}, {"\0\0", false, false},
      {" Y", true, true},   {"YY", true, false},  {"Yx", true, false},   {"n\0", false, false},
      {"1\0", false, false}, {"\x80Y", false, false},
  };
  for (const SwitchCase& k : cases) {
    std::string r(kQmartConfigSize, '\0');
    poke(r, 577, std::string_view(k.slot, 2));  // accept_visa
    poke(r, 595, std::string_view(k.slot, 2));  // pst_on_gst
    // The last two bytes of the record hold a switch too, so reading must reach the very end of
    // the record.
    poke(r, 1375, std::string_view(k.slot, 2)); // ask_tax_exemption, the last two bytes
    QmartConfig c = qmart_config_from_record(r);
    std::string shown = std::string(k.slot, 2);
    EXPECT_EQ(c.accept_visa, k.on) << shown;
    EXPECT_EQ(c.ask_tax_exemption, k.on) << shown;
    EXPECT_EQ(c.pst_on_gst, k.pst_on) << shown;
  }
}

TEST(QmartConfigRead, NumbersAsStrtodReadsThem) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"0.05", 0.05}, {"5", 5.0}, {"", 0.0}, {"abc", 0.0}, {"12abc", 12.0}, {"-0.5", -0.5},
      {"1e-2", 0.01}, {" \t0.07  ", 0.07}, {".5", 0.5},
  };
  for (const auto& k : cases) {
    std::string r(kQmartConfigSize, '\0');
    poke(r, 1132, k.text);  // gst_rate
    EXPECT_DOUBLE_EQ(qmart_config_from_record(r).gst_rate, k.value) << k.text;
  }
  // A number slot full of digits and no NUL is read within its slot only.
  std::string r(kQmartConfigSize, '\0');
  // 81 digits fill gst_rate's slot from 1132 to 1212, and "999" starts pst_rate at 1213. The value
  // must be the 81 ones alone, not 84 digits.
  poke(r, 1132, std::string(81, '1'));
  poke(r, 1213, "999");
  EXPECT_DOUBLE_EQ(qmart_config_from_record(r).gst_rate, std::stod(std::string(81, '1')));
}

TEST(QmartConfigRead, SignificantLengthsAndTrims) {
  const struct {
    size_t offset;
    std::string stored;
    std::string QmartConfig::*member;
    std::string expected;
  } cases[] = {
      {488, "  all  ", &QmartConfig::tax_state, "all"},
      {488, "ABCDEF", &QmartConfig::tax_state, "ABCD"},
      {488, "AB  CD", &QmartConfig::tax_state, "AB"},  // cut to four, then trimmed again
      {607, std::string(40, 'S'), &QmartConfig::ship_method_1, std::string(34, 'S')},
      {931, " " + std::string(34, 'x') + "END", &QmartConfig::ship_method_5, std::string(34, 'x')},
      {2, "\x82" "clair BBS", &QmartConfig::board_name, "\x82" "clair BBS"},  // CP437 at the start stays
      {2, "\x1b[1m Name\r\n", &QmartConfig::board_name, "[1m Name"},
      {1012, "TITLE.ANS\0garbage", &QmartConfig::title_screen, "TITLE.ANS"},
      {1012, std::string(13, 'T'), &QmartConfig::title_screen, std::string(13, 'T')},  // no NUL: the slot
      {2, std::string(81, 'B'), &QmartConfig::board_name, std::string(81, 'B')},
  };
  for (const auto& k : cases) {
    std::string r(kQmartConfigSize, '\0');
    poke(r, k.offset, k.stored);
    EXPECT_EQ(qmart_config_from_record(r).*k.member, k.expected) << k.stored;
  }
}

class QmartConfigFile : public ScratchDir {};

TEST_F(QmartConfigFile, MissingShortLongAndGarbageFiles) {
  QmartConfig c;
  c.accept_visa = true;
  // A missing file resets the configuration, which clears the switch set beforehand.
  EXPECT_EQ(load_qmart_config("QMART.CNF", c), SettingsRead::missing);
  EXPECT_FALSE(c.accept_visa);  // the empty configuration
  EXPECT_EQ(c.title_screen, "");

  std::string r(kQmartConfigSize, '\0');
  poke(r, 2, "Board");
  poke(r, 577, "Y");
  poke(r, 1294, "CHECKS");
  // 600 bytes cover board_name and accept_visa at 577 but not checks_location at 1294, which reads
  // empty.
  write_file("QMART.CNF", r.substr(0, 600));
  EXPECT_EQ(load_qmart_config("QMART.CNF", c), SettingsRead::short_file);
  EXPECT_EQ(c.board_name, "Board");
  EXPECT_TRUE(c.accept_visa);
  EXPECT_EQ(c.checks_location, "");

  // Four bytes hold only two of board_name's characters, which starts at offset 2.
  write_file("QMART.CNF", r.substr(0, 4));  // ends inside board_name, no NUL
  EXPECT_EQ(load_qmart_config("QMART.CNF", c), SettingsRead::short_file);
  EXPECT_EQ(c.board_name, "Bo");

  // An empty file counts as short, not missing.
  write_file("QMART.CNF", "");
  EXPECT_EQ(load_qmart_config("QMART.CNF", c), SettingsRead::short_file);
  EXPECT_EQ(c.board_name, "");

  write_file("QMART.CNF", r + std::string(5000, 'Y'));
  EXPECT_EQ(load_qmart_config("QMART.CNF", c), SettingsRead::long_file);
  EXPECT_EQ(c.checks_location, "CHECKS");

  // Filled with 0xFF, each text field is as long as its slot or significant length allows, the
  // numbers read as 0, and the switches are off because 0xFF is not "Y".
  std::string garbage(kQmartConfigSize, '\xff');
  write_file("QMART.CNF", garbage);
  EXPECT_EQ(load_qmart_config("QMART.CNF", c), SettingsRead::ok);
  EXPECT_EQ(c.board_name.size(), 81u);
  EXPECT_EQ(c.tax_state.size(), 4u);
  EXPECT_EQ(c.ship_method_3.size(), 34u);
  EXPECT_EQ(c.title_screen.size(), 13u);
  EXPECT_DOUBLE_EQ(c.pst_rate, 0.0);
  EXPECT_FALSE(c.accept_visa);
}

TEST_F(QmartConfigFile, FoundWithoutRegardToCaseAndNotADirectory) {
  std::string r(kQmartConfigSize, '\0');
  poke(r, 2, "Lower");
  write_file("qmart.cnf", r);
  QmartConfig c;
  EXPECT_EQ(load_qmart_config("QMART.CNF", c), SettingsRead::ok);
  EXPECT_EQ(c.board_name, "Lower");
  std::filesystem::create_directory("SUB.CNF");
  // A directory with the file's name is reported as missing.
  EXPECT_EQ(load_qmart_config("SUB.CNF", c), SettingsRead::missing);
}

TEST_F(QmartConfigFile, SavedConfigurationReadsBackTheSame) {
  QmartConfig c;
  c.board_name = "The Board";
  c.sales_tax_rate = 0.0825;
  c.gst_rate = 1.0 / 3.0;
  c.tax_state = "TX";
  c.accept_mastercard = c.pst_on_gst = c.handling_check = c.ask_tax_exemption = true;
  c.ship_method_4 = "Freight";
  c.checks_location = "CHECKS\\";
  ASSERT_TRUE(save_qmart_config("QMART.CNF", c));
  EXPECT_EQ(std::filesystem::file_size("QMART.CNF"), kQmartConfigSize);
  QmartConfig back;
  ASSERT_EQ(load_qmart_config("qmart.cnf", back), SettingsRead::ok);
  EXPECT_EQ(back.board_name, c.board_name);
  EXPECT_EQ(back.sales_tax_rate, c.sales_tax_rate);
  EXPECT_EQ(back.gst_rate, c.gst_rate);  // exact: shortest round-trip form
  EXPECT_EQ(back.tax_state, "TX");
  EXPECT_TRUE(back.accept_mastercard && back.pst_on_gst && back.handling_check && back.ask_tax_exemption);
  EXPECT_FALSE(back.accept_visa);
  EXPECT_EQ(back.ship_method_4, "Freight");
  // The trailing backslash is stored as given and read back unchanged.
  EXPECT_EQ(back.checks_location, "CHECKS\\");
}

}  // namespace

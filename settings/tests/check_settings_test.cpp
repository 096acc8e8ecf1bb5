/*
 * Checks the CK.DAT record and its readers. It verifies that the field table tiles the record,
 * that each field is read from its offset and trimmed, and how the three switches and the archive
 * directory are decided. It also covers missing, short, NUL-less and oversized files, and shows
 * that saving gives an owner-only file of exactly one record that reads back unchanged. Records
 * are built with poke on an all-NUL string of kCheckSettingsSize. Each one then goes either
 * through check_settings_from_record followed by trim_check_settings, or through the load
 * functions on files in a ScratchDir.
 */
#include "settings/check_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "settings/tests/test_files.h"

namespace {

TEST(CheckSettingsLayout, FieldsTileTheRecord) {
  // Each field must start where the one before it ended, and the last must end at
  // kCheckSettingsSize, so a gap or an overlap fails on the field that shows it.
  size_t next = 0;
  for (const SlotField& field : check_settings_fields()) {
    EXPECT_EQ(field.offset, next) << field.name;
    next = field.offset + field.size;
  }
  EXPECT_EQ(next, kCheckSettingsSize);
}

// Several texts carry blanks at either end and the archive directory lacks its backslash, so
// reading the record shows what trimming adds or removes.
std::string sample_record() {
  std::string r(kCheckSettingsSize, '\0');
  poke(r, 0, "12345");
  poke(r, 6, "  Quillmart order ");
  poke(r, 47, "V");
  poke(r, 49, "G");
  poke(r, 51, "QM ");
  poke(r, 55, "y");
  poke(r, 57, "PAY TO THE ORDER OF");
  poke(r, 98, "p");
  poke(r, 100, "4");
  poke(r, 102, "1");
  poke(r, 104, "19200 ");
  poke(r, 111, "1-800-555-0100");
  poke(r, 137, "&F&C1&D2");
  poke(r, 163, " JOHN SMITH");
  poke(r, 189, "12");
  poke(r, 194, "RSVD");
  poke(r, 198, "C:\\QMART\\SENT");
  poke(r, 279, "Y");
  return r;
}

TEST(CheckSettingsRead, EveryFieldTrimmedFromItsOffset) {
  CheckSettings s = check_settings_from_record(sample_record());
  // check_settings_from_record leaves the slots as stored; this call is the step that trims them
  // and appends the directory backslash.
  trim_check_settings(s);
  EXPECT_EQ(s.merchant_id, "12345");
  EXPECT_EQ(s.check_memo, "Quillmart order");
  EXPECT_EQ(s.verify_code, "V");
  EXPECT_EQ(s.guarantee_code, "G");
  EXPECT_EQ(s.entered_by, "QM");
  EXPECT_EQ(s.record_checks, "y");
  EXPECT_EQ(s.check_text, "PAY TO THE ORDER OF");
  EXPECT_EQ(s.type_switch, "p");
  EXPECT_EQ(s.irq_number, "4");
  EXPECT_EQ(s.port_number, "1");
  EXPECT_EQ(s.line_speed, "19200");
  EXPECT_EQ(s.service_phone, "1-800-555-0100");
  EXPECT_EQ(s.modem_init, "&F&C1&D2");
  EXPECT_EQ(s.login_name, "JOHN SMITH");
  EXPECT_EQ(s.conference, "12");
  EXPECT_EQ(s.archive_directory, "C:\\QMART\\SENT\\");
  EXPECT_EQ(s.bank_details, "Y");
  EXPECT_TRUE(check_recording_on(s));
  EXPECT_TRUE(every_check_type_e(s));
  EXPECT_TRUE(bank_details_on(s));
}

TEST(CheckSettingsRead, SwitchesAndArchiveDirectory) {
  const struct {
    size_t offset;
    const char* slot;  // two bytes, or the text for the archive directory
    bool (*decide)(const CheckSettings&);
    bool on;
  } switches[] = {
      {279, "Y\0", bank_details_on, true},   {279, "y\0", bank_details_on, false},
      {279, "YN", bank_details_on, true},    {279, " Y", bank_details_on, true},
      {279, "\0\0", bank_details_on, false}, {55, "Y\0", check_recording_on, true},
      {55, "y\0", check_recording_on, true}, {55, "n\0", check_recording_on, false},
      {98, "P\0", every_check_type_e, true}, {98, "p\0", every_check_type_e, true},
      {98, "Y\0", every_check_type_e, false},
  };
  for (const auto& k : switches) {
    std::string r(kCheckSettingsSize, '\0');
    // Both bytes are copied, so an embedded NUL lands in the slot as given.
    poke(r, k.offset, std::string_view(k.slot, 2));
    CheckSettings s = check_settings_from_record(r);
    trim_check_settings(s);
    EXPECT_EQ(k.decide(s), k.on) << k.offset << " " << std::string(k.slot, 2);
  }

  const struct {
    std::string stored, expected;
  } dirs[] = {
      {"", "\\"}, {"SENT", "SENT\\"}, {"SENT\\", "SENT\\"}, {"  C:\\SENT  ", "C:\\SENT\\"},
      {std::string(81, 'd'), std::string(81, 'd') + "\\"},
  };
  for (const auto& k : dirs) {
    std::string r(kCheckSettingsSize, '\0');
    poke(r, 198, k.stored);
    CheckSettings s = check_settings_from_record(r);
    trim_check_settings(s);
    EXPECT_EQ(s.archive_directory, k.expected) << k.stored;
  }
}

class CheckSettingsFile : public ScratchDir {};

TEST_F(CheckSettingsFile, MissingShortNulLessAndGarbage) {
  CheckSettings s;
  s.merchant_id = "old";
  // A missing file still resets the settings: the "old" value is gone afterwards.
  EXPECT_EQ(load_check_settings("CK.DAT", s), SettingsRead::missing);
  EXPECT_EQ(s.merchant_id, "");

  // 279 bytes end just before bank_details, so every other field reads normally while that switch
  // is left all NULs and off.
  write_file("CK.DAT", sample_record().substr(0, 279));  // what the uploader reads: no bank_details
  EXPECT_EQ(load_check_settings("ck.dat", s), SettingsRead::short_file);
  EXPECT_EQ(s.archive_directory, "C:\\QMART\\SENT\\");
  EXPECT_FALSE(bank_details_on(s));

  // With no NUL anywhere, each field takes its whole slot: 6 characters for merchant_id, 41 for
  // the memo, 5 for conference and 2 for bank_details.
  write_file("CK.DAT", std::string(kCheckSettingsSize, 'A'));  // no NUL anywhere
  EXPECT_EQ(load_check_settings("CK.DAT", s), SettingsRead::ok);
  EXPECT_EQ(s.merchant_id, "AAAAAA");
  EXPECT_EQ(s.check_memo.size(), 41u);
  EXPECT_EQ(s.conference, "AAAAA");
  EXPECT_EQ(s.archive_directory, std::string(81, 'A') + "\\");
  EXPECT_EQ(s.bank_details, "AA");

  std::string garbage;
  // 600 deterministic bytes, more than one record, so the extra is ignored and every field stays
  // within its slot.
  for (int i = 0; i < 600; ++i) garbage += static_cast<char>((i * 37 + 11) & 0xff);
  write_file("CK.DAT", garbage);
  EXPECT_EQ(load_check_settings("CK.DAT", s), SettingsRead::long_file);
  EXPECT_LE(s.login_name.size(), 26u);
}

// The raw load skips trimming: blanks stay at both ends and no backslash is added.
TEST_F(CheckSettingsFile, RawReadingKeepsTheSlotsAsStored) {
  write_file("CK.DAT", sample_record());
  CheckSettings s;
  ASSERT_EQ(load_check_settings_raw("CK.DAT", s), SettingsRead::ok);
  EXPECT_EQ(s.login_name, " JOHN SMITH");
  EXPECT_EQ(s.line_speed, "19200 ");
  EXPECT_EQ(s.archive_directory, "C:\\QMART\\SENT");
}

TEST_F(CheckSettingsFile, SavedOwnerOnlyAndReadsBack) {
  CheckSettings s = check_settings_from_record(sample_record());
  ::umask(022);
  ASSERT_TRUE(save_check_settings("CK.DAT", s));
  struct stat st;
  ASSERT_EQ(::stat("CK.DAT", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, static_cast<off_t>(kCheckSettingsSize));
  CheckSettings back;
  ASSERT_EQ(load_check_settings_raw("CK.DAT", back), SettingsRead::ok);
  EXPECT_EQ(back.merchant_id, "12345");
  EXPECT_EQ(back.login_name, " JOHN SMITH");
  EXPECT_EQ(back.bank_details, "Y");
  // The untrimmed fields read back byte for byte, so the saved record equals the one built from
  // the settings.
  EXPECT_EQ(check_settings_record(back), check_settings_record(s));
}

}  // namespace

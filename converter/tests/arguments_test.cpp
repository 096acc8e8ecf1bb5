// The markup on 2qmart's command line: what is converted, what is refused
// before any file is touched, and the note the screen shows when the text
// was not a number.
#include "converter/arguments.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ConverterMarkup, RefusedNotedOrTaken) {
  const struct {
    const char* type;
    const char* markup;
    ArgumentCheck check;
    double value;
    const char* note;
  } cases[] = {
      {"MERISEL", ".20", ArgumentCheck::Convert, 0.2, ""},
      {"MERISEL", " -.5 ", ArgumentCheck::Convert, -0.5, ""},
      {"MERISEL", "-0.999", ArgumentCheck::Convert, -0.999, ""},
      {"MERISEL", "-1", ArgumentCheck::MarkupTooSmall, -1, ""},
      {"INFOTEL", "-5", ArgumentCheck::MarkupTooSmall, -5, ""},
      {"MERISEL", "-1e3", ArgumentCheck::MarkupTooSmall, -1000, ""},
      {"MERISEL", "1e9", ArgumentCheck::MarkupTooLarge, 1e9, ""},
      {"MERISEL", "abc", ArgumentCheck::Convert, 0, "The markup \"abc\" is not a number: markup 0 was used."},
      {"MERISEL", ".20x", ArgumentCheck::Convert, 0.2, "The markup \".20x\" is not a number: markup 0.2 was used."},
      {"MERISEL", "", ArgumentCheck::Convert, 0, "No markup was given: markup 0 was used."},
      {"MICROBIZ", "-5", ArgumentCheck::Convert, 0, ""},  // MicroBiz takes no markup
  };
  for (const auto& c : cases) {
    const char* arguments[] = {c.type, c.markup};
    Arguments out;
    EXPECT_EQ(check_arguments(2, arguments, out), c.check) << c.type << " " << c.markup;
    EXPECT_DOUBLE_EQ(out.markup, c.value) << c.markup;
    EXPECT_EQ(out.markup_note, c.note) << c.markup;
  }
  const char* no_markup[] = {"MERISEL"};
  Arguments out;
  EXPECT_EQ(check_arguments(1, no_markup, out), ArgumentCheck::Convert);
  EXPECT_EQ(out.markup_note, "No markup was given: markup 0 was used.");
}

}  // namespace

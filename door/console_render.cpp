/*
 * Turns the screen model into ANSI sequences and UTF-8 text. Each selected row is redrawn whole
 * from column 1, with an SGR sequence only where the attribute changes. It ends with the model's
 * colour and cursor, so the terminal's state matches the model.
 */
#include "door/console_render.h"

#include "platform/cp437.h"

namespace {

// PC colour order to ANSI order.
constexpr char kPcToAnsi[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};

// Each SGR resets first, so bits of the last colour never linger. Example: 0x1E gives
// ESC[0;1;33;44m (bold, yellow on blue).
void append_attr(std::string& out, uint8_t attr) {
  out += "\x1b[0";
  if (attr & 0x08) out += ";1";
  if (attr & 0x80) out += ";5";
  out += ";3";
  out += kPcToAnsi[attr & 7];
  out += ";4";
  out += kPcToAnsi[(attr >> 4) & 7];
  out += 'm';
}

void append_position(std::string& out, int row, int col) {
  out += "\x1b[";
  out += std::to_string(row);
  out += ';';
  out += std::to_string(col);
  out += 'H';
}

}  // namespace

std::string render_rows(const ScreenModel& model, uint32_t rows) {
  std::string out;
  int current = -1;  // no colour set yet
  for (int r = 1; r <= ScreenModel::kRows; ++r) {
    if (!(rows & (1u << (r - 1)))) continue;
    append_position(out, r, 1);
    for (int c = 1; c <= ScreenModel::kCols; ++c) {
      const ScreenCell& cell = model.cell(r, c);
      if (cell.attr != current) {
        append_attr(out, cell.attr);
        current = cell.attr;
      }
      out += cp437_glyph(cell.ch);
    }
  }
  append_attr(out, model.attr());
  append_position(out, model.row(), model.col());
  return out;
}

std::string render_screen(const ScreenModel& model) {
  return "\x1b[0m\x1b[2J" + render_rows(model, (1u << ScreenModel::kRows) - 1);
}

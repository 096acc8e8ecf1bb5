// Drawing the PC screen model (door/screen_model.h) on a UTF-8 terminal:
// each row as ANSI colour and cursor sequences with the CP437 characters
// turned into UTF-8, then the cursor where the model has it.  The sysop's own
// terminal and every attached console program get these bytes.
#pragma once

#include <cstdint>
#include <string>

#include "door/screen_model.h"

// The rows whose bits are set in `rows` (bit 0 = row 1), then the model's
// colour and cursor.
std::string render_rows(const ScreenModel& model, uint32_t rows);

// The whole screen from scratch: the terminal cleared, every row, the cursor.
std::string render_screen(const ScreenModel& model);

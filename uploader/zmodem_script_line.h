// A ZmodemLine for tests and fuzzing: received bytes come from a buffer that
// a scripted receiver may top up, sent bytes are collected, and time is a
// tick counter that moves only when the sender waits.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "uploader/zmodem.h"

class ZmodemScriptLine : public ZmodemLine {
 public:
  std::vector<uint8_t> input;             // what the receiver sends
  size_t next_input = 0;
  std::vector<uint8_t> output;            // everything the sender put
  std::vector<std::string> statuses;
  std::string trace_text;
  std::vector<int> keys;                  // keys waiting at the keyboard
  uint64_t now = 0;
  bool carrier_on = true;
  bool carrier_drops_when_silent = false;  // carrier goes once input runs out
  size_t discarded_at = SIZE_MAX;          // output size at the last discard_output()
  size_t drained_at = SIZE_MAX;            // output size at the last drain()

  // Called when the sender wants a byte and none is left; may add input.
  std::function<void(ZmodemScriptLine&)> respond;

  int put(const uint8_t* bytes, size_t count) override {
    if (!carrier_on) return ZM_NO_CARRIER;
    output.insert(output.end(), bytes, bytes + count);
    return 0;
  }

  int get(int ticks) override {
    if (next_input == input.size() && respond) respond(*this);
    if (next_input < input.size()) return input[next_input++];
    if (carrier_drops_when_silent) carrier_on = false;
    if (!carrier_on) return ZM_NO_CARRIER;
    now += static_cast<uint64_t>(ticks > 0 ? ticks : 0);
    return ZM_TIMEOUT;
  }

  bool carrier() override { return carrier_on; }
  void discard_input() override { next_input = input.size(); }
  void discard_output() override { discarded_at = output.size(); }
  void drain(int) override { drained_at = output.size(); }
  uint64_t ticks() override { return now; }
  void wait_ticks(int ticks) override { now += static_cast<uint64_t>(ticks > 0 ? ticks : 0); }
  int key() override {
    if (keys.empty()) return -1;
    int k = keys.front();
    keys.erase(keys.begin());
    return k;
  }
  bool user_break() override { return !keys.empty(); }
  void status(std::string_view text) override { statuses.emplace_back(text); }
  void trace(std::string_view text) override { trace_text += text; }

  void add_input(const std::vector<uint8_t>& bytes) {
    input.insert(input.end(), bytes.begin(), bytes.end());
  }
  bool saw_status(std::string_view prefix) const {
    for (const std::string& s : statuses)
      if (s.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
  }
};

// wiredrop's options beside its DOS command line: how the ZMODEM upload uses
// the line, from the switch --zmodem=MODE or the environment variable
// WIREDROP_ZMODEM (the switch wins).  MODE is standard (the default), stream
// or stream-8k (zmodem_mode.h).
#pragma once

#include <string>

#include "uploader/zmodem_mode.h"

// The environment variable and the switch, as the sysop writes them.
constexpr const char* kZmodemModeVariable = "WIREDROP_ZMODEM";
constexpr const char* kZmodemModeSwitch = "--zmodem";

// Takes the options out of argv (argc shrinks), leaving the DOS arguments in
// their places, and reads the environment.  `environment_value` is the
// variable's value, or null when it is not set.  False with `error` set to
// the sysop's message when a value is not a mode.
bool take_zmodem_option(int& argc, char** argv, const char* environment_value, ZmodemMode& mode,
                        std::string& error);

/*
 * Defines the one DoorSession the door and the store share, and gives the closing text each
 * ExitReason shows when the call ends.
 */
#include "door/session.h"

DoorSession door_session;

const char* door_closing_message(ExitReason reason) {
  switch (reason) {
    case ExitReason::NORMAL: return "Returning to system, Please wait...      \r\n";
    case ExitReason::CARRIER_LOST: return "\r\n\aCARRIER LOST!!";
    case ExitReason::KEYBOARD_TIMEOUT: return "\r\n\aAutomatic disconnect, Keyboard Timeout!";
    case ExitReason::SYSOP_RETURN: return "\r\n\aSysop has requested your return to the board...";
    case ExitReason::TIME_EXPIRED: return "\r\n\a Returning to system, time Expired!";
  }
  return "";
}

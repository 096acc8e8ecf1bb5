// Local or remote, and which line: the PORT:kind:n options.
#include <gtest/gtest.h>

#include "door/port_option.h"

namespace {

// One row of the table. It holds the connect speed and COM number, the two PORT options (null when
// absent), then the expected return code, port kind, UART base and IRQ, device path, and whether
// the session ends up local.
struct Case {
  const char* speed;
  int com;
  const char* option2;
  const char* option3;
  int code;
  PortKind kind;
  uint16_t base, irq;
  const char* path;
  bool local;
};

TEST(PortOption, Table) {
  // A path that merely ends in a PORT option counts as no option, while XPORT is malformed. A UART
  // base with no known device maps to an empty path. Of the cases here, COM1 and COM4 get a
  // standard port when no option is given, and COM5 gets none.
  const Case cases[] = {
      // Local sessions open nothing, whatever the options say.
      {"Local", 1, "PORT:2F8:3", nullptr, 0, PortKind::NONE, 0, 0, "", true},
      {"L", 0, "PORT:D:1", nullptr, 0, PortKind::NONE, 0, 0, "", true},
      // No option: the COM number's standard port, or none at all.
      {"14400", 1, nullptr, nullptr, 0, PortKind::UART, 0x3F8, 4, "/dev/ttyS0", false},
      {"14400", 4, "", "-x", 0, PortKind::UART, 0x2E8, 3, "/dev/ttyS3", false},
      {"14400", 5, nullptr, nullptr, 0, PortKind::NONE, 0, 0, "", false},
      {"", 0, nullptr, nullptr, 0, PortKind::NONE, 0, 0, "", false},
      {"2400", 1, "/a/long/path/name/PORT:2F8:3", nullptr, 0, PortKind::UART, 0x3F8, 4, "/dev/ttyS0", false},
      // UART by base and IRQ; the third argument before the second.
      {"2400", 1, "PORT:2F8:3", nullptr, 0, PortKind::UART, 0x2F8, 3, "/dev/ttyS1", false},
      {"2400", 1, "PORT:3E8:4", "port:2f8:15", 0, PortKind::UART, 0x2F8, 15, "/dev/ttyS1", false},
      {"2400", 1, "PORT:3E8:4", "nothing", 0, PortKind::UART, 0x3E8, 4, "/dev/ttyS2", false},
      {"2400", 1, "PORT:2A0:5", nullptr, 0, PortKind::UART, 0x2A0, 5, "", false},
      // FOSSIL, stdio and tty.
      {"2400", 1, "PORT:F:2", nullptr, 0, PortKind::FOSSIL, 0, 0, "/dev/ttyS1", false},
      {"2400", 1, "PORT:FOS:1", nullptr, 0, PortKind::FOSSIL, 0, 0, "/dev/ttyS0", false},
      {"2400", 1, "PORT:STD:0", nullptr, 0, PortKind::STDIO, 0, 0, "", false},
      {"2400", 1, "port:std:0", nullptr, 0, PortKind::STDIO, 0, 0, "", false},
      {"2400", 1, "PORT:TTY:/dev/Pts/7", nullptr, 0, PortKind::TTY, 0, 0, "/dev/Pts/7", false},
      {"2400", 1, "PORT:TTY:/a/b:c", nullptr, 0, PortKind::TTY, 0, 0, "/a/b:c", false},
      // Telnet on a socket the BBS set up, or served by the door; letters
      // that no hexadecimal base spells.
      {"2400", 1, "PORT:SOCK:5", nullptr, 0, PortKind::SOCKET, 0, 0, "", false},
      {"2400", 1, "port:sock:12", nullptr, 0, PortKind::SOCKET, 0, 0, "", false},
      {"2400", 1, "PORT:TEL:0", nullptr, 0, PortKind::TELNET, 0, 0, "", false},
      {"2400", 1, "PORT:SOCK:", nullptr, 7, PortKind::NONE, 0, 0, "", true},
      {"2400", 1, "PORT:SOCK:x", nullptr, 7, PortKind::NONE, 0, 0, "", true},
      {"2400", 1, "PORT:TEL:-1", nullptr, 7, PortKind::NONE, 0, 0, "", true},
      // Malformed: error 7; no driver: error 8.  Both make the session local.
      {"2400", 1, "PORT:2F8", nullptr, 7, PortKind::NONE, 0, 0, "", true},
      {"2400", 1, "PORT:2F8:16", nullptr, 7, PortKind::NONE, 0, 0, "", true},
      {"2400", 1, "PORT:A:B:C", nullptr, 7, PortKind::NONE, 0, 0, "", true},
      {"2400", 1, "PORT::3", nullptr, 7, PortKind::NONE, 0, 0, "", true},
      {"2400", 1, "PORT:XYZ:3", nullptr, 7, PortKind::NONE, 0, 0, "", true},
      {"2400", 1, "PORT:12345:3", nullptr, 7, PortKind::NONE, 0, 0, "", true},
      {"2400", 1, "PORT:2F8:", nullptr, 7, PortKind::NONE, 0, 0, "", true},
      {"2400", 1, "XPORT:2F8:3", nullptr, 7, PortKind::NONE, 0, 0, "", true},
      {"2400", 1, "PORT:TTY:", nullptr, 7, PortKind::NONE, 0, 0, "", true},
      {"2400", 1, "PORT:D:0", nullptr, 8, PortKind::NONE, 0, 0, "", true},
      {"2400", 1, "PORT:F:0", nullptr, 8, PortKind::NONE, 0, 0, "", true},
      {"2400", 1, "PORT:F:x", nullptr, 8, PortKind::NONE, 0, 0, "", true},
  };
  // Each case starts from a fresh session, and the message spells out every input so a failing row
  // can be found.
  for (const auto& c : cases) {
    DoorSession s;
    set_text(s.door_connect_speed, c.speed);
    s.com_port = static_cast<int16_t>(c.com);
    PortChoice choice;
    std::string what = std::string(c.speed) + " COM" + std::to_string(c.com) + " " +
                       (c.option2 ? c.option2 : "-") + " " + (c.option3 ? c.option3 : "-");
    // Besides returning the code and filling choice, choose_port writes door_local and, for a
    // UART, the base and IRQ into the session.
    EXPECT_EQ(choose_port(s, c.option2, c.option3, choice), c.code) << what;
    EXPECT_EQ(choice.kind, c.kind) << what;
    EXPECT_EQ(choice.path, c.path) << what;
    EXPECT_EQ(s.door_local, c.local) << what;
    // Base and IRQ are checked only on UART rows, because the other rows give no expected values
    // for them.
    if (c.kind == PortKind::UART) {
      EXPECT_EQ(s.door_port_base, c.base) << what;
      EXPECT_EQ(s.door_port_irq, c.irq) << what;
    }
  }
}

TEST(PortOption, SocketDescriptor) {
  DoorSession s;
  set_text(s.door_connect_speed, "38400");
  PortChoice choice;
  // The number after SOCK: is handed back as the descriptor.
  ASSERT_EQ(choose_port(s, "PORT:SOCK:12", nullptr, choice), 0);
  EXPECT_EQ(choice.descriptor, 12);
}

TEST(PortOption, FossilDriverPort) {
  DoorSession s;
  set_text(s.door_connect_speed, "9600");
  PortChoice choice;
  // The FOSSIL number counts from 1 in the option but driver_port counts from 0, so F:2 gives 1,
  // matching /dev/ttyS1 in the table, and F:0 is refused with 8.
  ASSERT_EQ(choose_port(s, "PORT:F:2", nullptr, choice), 0);
  EXPECT_EQ(choice.driver_port, 1);
}

}  // namespace

/*
 * Lists the calls in the current directory. nodes_with_sockets collects the nodes named by console
 * socket files and sorts them, and list_calls asks each node's door through ask. print_row lays
 * the answers out in fixed-width columns. A node with no socket or a stale socket is left out, a
 * busy door is listed without details, and a door that does not answer with info in time is listed
 * as giving no answer.
 */
#include "console/node_list.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>

#include "console/door_link.h"
#include "door/console_socket.h"

namespace {

// How long each door has to answer the hello before its row reads "no answer".
constexpr int kAnswerWithinMs = 2000;

struct Row {
  std::string node;
  ConsoleInfo info;
  bool answered = false;
};

// An empty string counts as all digits.
bool all_digits(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

bool node_order(const std::string& a, const std::string& b) {
  // Numeric names compare by length first, so "9" comes before "10"; all other pairs use byte
  // order.
  if (all_digits(a) && all_digits(b) && a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

// Text cut or padded to `width` characters (UTF-8 counts a character once).
std::string column(const std::string& text, size_t width) {
  std::string out;
  size_t chars = 0;
  for (char c : text) {
    // Continuation bytes (10xxxxxx) are copied without being counted, and the cut happens only
    // where a character starts; at width 5, "Zürich" keeps "Züric", which is six bytes.
    bool starts_char = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (starts_char && chars == width) break;
    if (starts_char) ++chars;
    out += c;
  }
  // Here chars never exceeds width, so "7" at width 5 gets four blanks.
  out.append(width - chars, ' ');
  return out;
}

// Asks one door; false (with the reason on err) when it cannot be asked.
bool ask(const std::string& node, Row& row, bool& listed, FILE* err) {
  DoorLink link;
  std::string detail;
  Reach reach = link_to_node(node, link, detail);
  row.node = node;
  // A busy door is listed without being asked, and answered stays false.
  listed = reach == Reach::ok || reach == Reach::busy;
  // A missing or stale socket and a busy door are not errors.
  if (reach == Reach::no_call || reach == Reach::stale || reach == Reach::busy) return true;
  if (reach != Reach::ok) {
    std::fprintf(err, "qmart-console: cannot ask node %s (%s)%s\n", node.c_str(), detail.c_str(),
                 reach == Reach::denied ? ": run qmart-console as the store's user" : "");
    return false;
  }
  // The body is the protocol version byte followed by kHelloList.
  std::string hello{static_cast<char>(kConsoleProtocolVersion), kHelloList};
  ConsoleMessage type;
  std::string body;
  // A failed send, a time-out or any other message type leaves the row unanswered, but the node
  // still counts as asked.
  if (link_send(link, ConsoleMessage::hello, hello) && link_next_message(link, kAnswerWithinMs, type, body) &&
      type == ConsoleMessage::info) {
    row.info = console_info_of(body);
    row.answered = true;
  }
  return true;
}

void print_row(const Row& row, FILE* out) {
  const ConsoleInfo& i = row.info;
  std::string line = column(printable(row.node), 5) + " ";
  if (!row.answered) {
    line += "(no answer: the door is busy, for instance with a download)";
  } else {
    line += column(printable(i.caller), 25) + " " + column(printable(i.drop_file), 12) + " " +
            column(printable(i.minutes), 4) + " " + printable(i.doing);
  }
  std::fprintf(out, "%s\n", line.c_str());
}

}  // namespace

std::vector<std::string> nodes_with_sockets() {
  std::vector<std::string> nodes;
  // A directory that cannot be opened gives no nodes, and so "No call in progress".
  DIR* dir = ::opendir(".");
  if (dir == nullptr) return nodes;
  while (dirent* entry = ::readdir(dir)) {
    std::string node;
    if (console_socket_node(entry->d_name, node)) nodes.push_back(node);
  }
  ::closedir(dir);
  std::sort(nodes.begin(), nodes.end(), node_order);
  return nodes;
}

int list_calls(const std::string& store, FILE* out, FILE* err) {
  std::vector<Row> rows;
  int status = 0;
  for (const std::string& node : nodes_with_sockets()) {
    Row row;
    bool listed = false;
    // One failed node sets status 1, but the rest are still asked and printed.
    if (!ask(node, row, listed, err)) status = 1;
    if (listed) rows.push_back(row);
  }
  if (rows.empty()) {
    std::fprintf(out, "No call in progress in %s.\n", store.c_str());
    return status;
  }
  std::fprintf(out, "%s\n", (column("Node", 5) + " " + column("Caller", 25) + " " + column("Drop file", 12) + " " +
                             column("Min", 4) + " Doing").c_str());
  for (const Row& row : rows) print_row(row, out);
  return status;
}

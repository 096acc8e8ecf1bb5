/*
 * Parses qmart-setup's command line and runs one command: write and dump turn a settings record or
 * a rule file into its text form and back, fields shows a layout, and finish orders is handed to
 * finish_orders_command. run_setup_command separates options from words and looks the second word
 * up as a kind. It then sends rule kinds to rule_command and settings records to write_command,
 * dump_command or fields_command. Settings records go through record_from_text_form and
 * text_form_of_record, while rule kinds use their own write and dump functions. Every path returns
 * kDone, kFailed or kUsage as the exit status, with results on out and messages on err.
 */
#include "tools/setup_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/binary_file.h"
#include "platform/dos_path.h"
#include "platform/program_info.h"
#include "tools/finish_orders_command.h"
#include "tools/record_kind.h"
#include "tools/rule_kinds.h"
#include "tools/slot_text_form.h"

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// The kind list is built from record_kinds() and then rule_kinds(), so a kind added to either
// table shows up in --help; each row is name, file name and description in padded columns.
void print_help(FILE* out) {
  std::fputs(
      "Usage: qmart-setup write KIND TEXT-FILE [RECORD-FILE]\n"
      "       qmart-setup dump KIND [RECORD-FILE] [--show-secrets] [-o TEXT-FILE]\n"
      "       qmart-setup fields KIND\n"
      "       qmart-setup finish orders [STORE-DIRECTORY]\n"
      "       qmart-setup --help | --version\n"
      "\n"
      "Writes the store's binary settings records from readable text, and dumps\n"
      "them back, so a store can be set up by hand or moved over from DOS.\n"
      "\n"
      "  write   reads TEXT-FILE (one \"name = value\" line per field, # comments)\n"
      "          and replaces RECORD-FILE with the record it describes.  Every field\n"
      "          must be given; unknown names and values that do not fit are\n"
      "          refused, and nothing is written then.\n"
      "  dump    shows RECORD-FILE in that text form (on standard output, or in\n"
      "          TEXT-FILE with -o).  Secrets (the check service password) are\n"
      "          hidden unless --show-secrets is given.\n"
      "  fields  lists the fields of a record with their slots.\n"
      "  finish orders\n"
      "          completes the orders that a node of the store stopped half-way\n"
      "          (the order journal, ORDER<n>.JNL in the store directory), as the\n"
      "          next start of qmart does; the current directory is the store\n"
      "          unless STORE-DIRECTORY is given.  Exit status 1 when an order\n"
      "          could not be completed (it stays in the journal).\n"
      "\n"
      "RECORD-FILE is a DOS-style name found without regard to case, in the\n"
      "current directory unless given; it defaults to the kind's usual name.\n"
      "Values are UTF-8 text stored as CP437; \\xNN stands for any byte.\n"
      "\n"
      "KIND is one of:\n",
      out);
  for (const RecordKind* kind : record_kinds()) {
    std::fprintf(out, "  %-8s %-10s %s\n", std::string(kind->name).c_str(), std::string(kind->file_name).c_str(),
                 std::string(kind->description).c_str());
  }
  for (const RuleKind& kind : rule_kinds()) {
    std::fprintf(out, "  %-8s %-10s %s\n", std::string(kind.name).c_str(), std::string(kind.file_name).c_str(),
                 std::string(kind.description).c_str());
  }
  std::fputs(
      "\n"
      "Examples:\n"
      "  qmart-setup write weight qmart.wgt.txt QMART.WGT\n"
      "  qmart-setup dump breaks QMART.PNT\n"
      "  qmart-setup write config qmart.cnf.txt QMART.CNF\n"
      "  qmart-setup dump config QMART.CNF > qmart.cnf.txt\n"
      "  qmart-setup dump check CK.DAT --show-secrets -o ck.dat.txt\n"
      "  qmart-setup finish orders /srv/bbs/qmart\n"
      "\n"
      "Exit status: 0 done, 1 refused or failed, 2 bad command line.\n",
      out);
}

// Every command-line mistake ends here, so all of them print the same hint and exit with 2, never
// 1.
int usage_error(FILE* err, const std::string& message) {
  std::fprintf(err, "qmart-setup: %s\nTry 'qmart-setup --help'.\n", message.c_str());
  return kUsage;
}

// Reads the whole file in binary mode, so CR bytes and a byte-order mark reach the parser
// unchanged; false when the file cannot be opened or a read fails, and the caller then prints
// strerror(errno).
bool read_text_file_bytes(const std::string& path, std::string& text) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char buffer[8192];
  size_t n;
  text.clear();
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

// Writes a text file; `mode` is what a new file gets, and an existing file is
// narrowed to it too when it is 0600 (a dump with secrets).
bool write_text(const std::string& path, const std::string& text, unsigned mode) {
  return mode == 0600 ? write_private_file(path, text) : write_binary_file(path, text);
}

// All errors and warnings from the parse are printed before anything is decided, so one run shows
// every problem; the record file is replaced only when there are no errors.
int write_command(const RecordKind& kind, const std::string& text_path, const std::string& record_name,
                  FILE* out, FILE* err) {
  std::string text;
  if (!read_text_file_bytes(text_path, text)) {
    std::fprintf(err, "qmart-setup: cannot read %s: %s\n", text_path.c_str(), std::strerror(errno));
    return kFailed;
  }
  TextFormResult result = record_from_text_form(kind, text, text_path);
  for (const std::string& warning : result.warnings) std::fprintf(err, "%s (warning)\n", warning.c_str());
  for (const std::string& error : result.errors) std::fprintf(err, "%s\n", error.c_str());
  if (!result.errors.empty()) {
    std::fprintf(err, "qmart-setup: %s not written: %zu error%s\n", record_name.c_str(), result.errors.size(),
                 result.errors.size() == 1 ? "" : "s");
    return kFailed;
  }
  struct stat st;
  // Only kinds with secret fields warn, and only when group or other bits are set on the text
  // file: mode 0644 leaves 044 and warns, 0600 leaves 0 and does not. A failed stat gives no
  // warning.
  if (!kind.secret_fields.empty() && ::stat(text_path.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
    std::fprintf(err, "%s: holds the check service password and others can read it (chmod 600 %s) (warning)\n",
                 text_path.c_str(), text_path.c_str());
  }
  // The record gets the kind's own file_mode; on failure errno gives the reason that is printed.
  if (!replace_file_atomically(record_name, result.record, kind.file_mode)) {
    std::fprintf(err, "qmart-setup: cannot write %s: %s\n", dos_path(record_name).c_str(), std::strerror(errno));
    return kFailed;
  }
  std::fprintf(out, "Wrote %s (%zu bytes) from %s.\n", dos_path(record_name).c_str(), result.record.size(),
               text_path.c_str());
  return kDone;
}

// A short or long file is still dumped; these lines are only warnings, and a file of exactly
// record_size bytes prints nothing.
void note_record_size(const RecordKind& kind, const std::string& record_name, SettingsRead status, FILE* err) {
  if (status == SettingsRead::short_file) {
    std::fprintf(err, "qmart-setup: %s is shorter than %zu bytes: the missing fields read as empty (warning)\n",
                 record_name.c_str(), kind.record_size);
  } else if (status == SettingsRead::long_file) {
    std::fprintf(err, "qmart-setup: %s is longer than %zu bytes: the bytes after the record are not used (warning)\n",
                 record_name.c_str(), kind.record_size);
  }
}

int dump_command(const RecordKind& kind, const std::string& record_name, bool show_secrets,
                 const std::string& output_path, FILE* out, FILE* err) {
  std::string record;
  // missing is the only status that stops the dump; short_file and long_file go on with the record
  // that read_settings_record filled.
  SettingsRead status = read_settings_record(record_name, kind.record_size, record);
  if (status == SettingsRead::missing) {
    std::fprintf(err, "qmart-setup: cannot read %s\n", record_name.c_str());
    return kFailed;
  }
  note_record_size(kind, record_name, status, err);
  for (const SlotField& field : kind.fields) {
    // find_first_not_of searches from the field's offset to the record's end, so a hit only counts
    // when it falls inside the field. Example: a reserved field at offset 194 of size 6 with a
    // nonzero byte at 196 gives 196 < 200 and a note. An all-NUL record gives npos and no note.
    if (field.kind == SlotKind::reserved && record.find_first_not_of('\0', field.offset) < field.offset + field.size) {
      std::fprintf(err, "qmart-setup: %s: the reserved bytes at offset %zu hold data; no program uses them and "
                        "they are not dumped (note)\n", record_name.c_str(), field.offset);
    }
  }

  // The three header lines start with '#', so record_from_text_form skips them when the dump is
  // written back; they name the file and the exact write command.
  std::string text = "# " + std::string(kind.file_name) + ": " + std::string(kind.description) + "\n";
  text += "# Dumped by qmart-setup from " + record_name + "; write it back with\n";
  text += "#   qmart-setup write " + std::string(kind.name) + " <this file> " + std::string(kind.file_name) + "\n";
  text += text_form_of_record(kind, record, show_secrets);

  if (output_path.empty()) {
    std::fputs(text.c_str(), out);
    // On standard output a failed flush, such as a full disk or a closed pipe, turns into exit
    // status 1.
    return std::fflush(out) == 0 ? kDone : kFailed;
  }
  // The dump file is made 0600 only when secrets were actually shown and the kind has secret
  // fields; otherwise it gets 0644.
  bool secret = show_secrets && !kind.secret_fields.empty();
  if (!write_text(output_path, text, secret ? 0600 : 0644)) {
    std::fprintf(err, "qmart-setup: cannot write %s: %s\n", output_path.c_str(), std::strerror(errno));
    return kFailed;
  }
  return kDone;
}

int fields_command(const RecordKind& kind, FILE* out) {
  // The cast below indexes this array with the SlotKind value, so the names must stay in the order
  // of that enum's values.
  static constexpr const char* kKindNames[] = {"reserved", "text", "number", "switch", "letter"};
  std::fprintf(out, "%s, %zu bytes:\n%-24s %6s %5s  %-8s %s\n", std::string(kind.file_name).c_str(),
               kind.record_size, "field", "offset", "slot", "kind", "meaning");
  for (const SlotField& field : kind.fields) {
    std::fprintf(out, "%-24s %6zu %5zu  %-8s %s\n", std::string(field.name).c_str(), field.offset, field.size,
                 kKindNames[static_cast<int>(field.kind)], std::string(field.help).c_str());
  }
  return kDone;
}

// The rule files: text form in, file out, and back.
int rule_command(const RuleKind& kind, const std::vector<std::string>& words, const std::string& output_path,
                 FILE* out, FILE* err) {
  // The caller has already checked that words[0] is write, dump or fields and that words[1] names
  // this kind, so anything that is not fields or write here is dump.
  const std::string& command = words[0];
  if (command == "fields") {
    if (words.size() != 2) return usage_error(err, "fields takes only the kind");
    std::fprintf(out, "%s: %s\n%s", std::string(kind.file_name).c_str(), std::string(kind.description).c_str(),
                 std::string(kind.layout).c_str());
    return kDone;
  }
  if (command == "write") {
    if (words.size() < 3 || words.size() > 4) return usage_error(err, "write needs KIND TEXT-FILE [FILE]");
    // A fourth word overrides the kind's usual DOS file name.
    std::string file = words.size() == 4 ? words[3] : std::string(kind.file_name);
    std::string text, error;
    if (!read_text_file_bytes(words[2], text)) {
      std::fprintf(err, "qmart-setup: cannot read %s: %s\n", words[2].c_str(), std::strerror(errno));
      return kFailed;
    }
    // The reason from kind.write is printed against the text file's name, followed by the file
    // that was not written.
    if (!kind.write(text, file, error)) {
      std::fprintf(err, "%s: %s\nqmart-setup: %s not written\n", words[2].c_str(), error.c_str(), file.c_str());
      return kFailed;
    }
    std::fprintf(out, "Wrote %s from %s.\n", dos_path(file).c_str(), words[2].c_str());
    return kDone;
  }
  // Dump takes at most the kind and one file name.
  if (words.size() > 3) return usage_error(err, "dump needs KIND [FILE]");
  std::string file = words.size() == 3 ? words[2] : std::string(kind.file_name);
  std::string form, error;
  if (!kind.dump(file, form, error)) {
    std::fprintf(err, "qmart-setup: %s\n", error.c_str());
    return kFailed;
  }
  // A dump that succeeds can still leave a message in error, which is shown as a warning and does
  // not change the exit status.
  if (!error.empty()) std::fprintf(err, "qmart-setup: %s (warning)\n", error.c_str());
  std::string text = "# " + std::string(kind.file_name) + ": " + std::string(kind.description) + "\n";
  text += "# Dumped by qmart-setup from " + file + "; write it back with\n";
  text += "#   qmart-setup write " + std::string(kind.name) + " <this file> " + std::string(kind.file_name) + "\n";
  text += form;
  if (output_path.empty()) {
    std::fputs(text.c_str(), out);
    return std::fflush(out) == 0 ? kDone : kFailed;
  }
  // rule_command has no secret handling, so a rule dump written with -o always gets 0644.
  if (!write_text(output_path, text, 0644)) {
    std::fprintf(err, "qmart-setup: cannot write %s: %s\n", output_path.c_str(), std::strerror(errno));
    return kFailed;
  }
  return kDone;
}

}  // namespace

// Options may appear anywhere among the words. --help and --version act as soon as they are met,
// even after stray words, while an unknown option met earlier ends the run with a usage error.
int run_setup_command(int argc, const char* const* argv, FILE* out, FILE* err) {
  std::vector<std::string> words;
  bool show_secrets = false;
  std::string output_path;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h" || arg == "help") {
      print_help(out);
      return kDone;
    } else if (arg == "--version") {
      std::fputs(version_line("qmart-setup").c_str(), out);
      return kDone;
    } else if (arg == "--show-secrets") {
      show_secrets = true;
    } else if (arg == "-o" || arg == "--output") {
      if (i + 1 >= argc) return usage_error(err, "-o needs a file name");
      output_path = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usage_error(err, "unknown option " + arg);
    } else {
      words.push_back(arg);
    }
  }
  if (words.empty()) return usage_error(err, "no command given");

  const std::string& command = words[0];
  if (command == "finish") {
    // finish accepts only "orders" and an optional directory, and refuses --show-secrets and -o.
    if (words.size() < 2 || words[1] != "orders" || words.size() > 3 || show_secrets || !output_path.empty())
      return usage_error(err, "finish needs: finish orders [STORE-DIRECTORY]");
    return finish_orders_command(words.size() == 3 ? words[2] : std::string(), out, err);
  }
  if (command != "write" && command != "dump" && command != "fields") {
    return usage_error(err, "unknown command \"" + command + "\" (write, dump, fields or finish)");
  }
  if (words.size() < 2) return usage_error(err, command + " needs a kind (config, check, handling, weight or breaks)");
  // Both tables are searched. When a name matches in both, the rule kind is used, because rule is
  // tested before kind below.
  const RecordKind* kind = find_record_kind(words[1]);
  const RuleKind* rule = find_rule_kind(words[1]);
  if (kind == nullptr && rule == nullptr) {
    return usage_error(err, "unknown record kind \"" + words[1] + "\" (config, check, handling, weight or breaks)");
  }

  // This check comes before the split into rule and settings kinds, so both refuse these options
  // outside dump.
  if ((show_secrets || !output_path.empty()) && command != "dump") {
    return usage_error(err, "--show-secrets and -o belong to dump");
  }
  if (rule != nullptr) return rule_command(*rule, words, output_path, out, err);
  if (command == "fields") {
    if (words.size() != 2) return usage_error(err, "fields takes only the record kind");
    return fields_command(*kind, out);
  }
  if (command == "write") {
    if (words.size() < 3 || words.size() > 4) return usage_error(err, "write needs KIND TEXT-FILE [RECORD-FILE]");
    // Without a fourth word the record goes to the kind's usual file name.
    return write_command(*kind, words[2], words.size() == 4 ? words[3] : std::string(kind->file_name), out, err);
  }
  if (words.size() > 3) return usage_error(err, "dump needs KIND [RECORD-FILE]");
  return dump_command(*kind, words.size() == 3 ? words[2] : std::string(kind->file_name), show_secrets, output_path,
                      out, err);
}

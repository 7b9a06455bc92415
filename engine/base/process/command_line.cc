/*
 * Parses an argument list into a switch map while keeping the raw list, and edits both together.
 * argv_ is the full record and switches_ an index of it: InitFromArgv() fills the index with
 * ParseSwitch(), and the append and remove methods change the two in step. Plain arguments are not
 * stored separately; GetArgs() works them out from argv_. The process-wide instance is a raw
 * pointer that Init() must fill before ForCurrentProcess() is called.
 */
#include "engine/base/process/command_line.h"

#include <algorithm>

#include "engine/base/logging.h"
#include "engine/base/strings/string_util.h"
#include "engine/base/task/main_thread.h"

namespace base {
namespace {

constexpr std::string_view kSwitchTerminator = "--";
constexpr std::string_view kSwitchPrefix = "--";
constexpr char kSwitchValueSeparator = '=';

CommandLine* g_current_process_command_line = nullptr;

// Splits "--name=value" or "-name=value"; false for anything that is not a switch.
bool ParseSwitch(std::string_view argument, std::string* name, std::string* value) {
  // "--" has to be tested before "-", or "--a" would give a switch named "-a". The outputs are
  // written only on success.
  size_t prefix = 0;
  if (argument.starts_with("--")) {
    prefix = 2;
  } else if (argument.starts_with("-")) {
    prefix = 1;
  } else {
    return false;
  }
  const std::string_view rest = argument.substr(prefix);
  const size_t separator = rest.find(kSwitchValueSeparator);
  // With no '=' the separator is npos and substr() takes the whole rest. Only the first '='
  // splits, so "--a=b=c" gives the name "a" and the value "b=c".
  const std::string_view switch_name = rest.substr(0, separator);
  if (switch_name.empty()) return false;
  *name = switch_name;
  *value = separator == std::string_view::npos ? std::string() : std::string(rest.substr(separator + 1));
  return true;
}

bool IsSwitch(std::string_view argument) {
  std::string name, value;
  return ParseSwitch(argument, &name, &value);
}

bool NeedsShellQuoting(std::string_view argument) {
  // An unquoted empty argument would vanish from the shell text, so it is written as ''.
  if (argument.empty()) return true;
  return !std::all_of(argument.begin(), argument.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsAsciiDigit(c) ||
           std::string_view("@%+=:,./-_").find(c) != std::string_view::npos;
  });
}

void AppendQuoted(std::string_view argument, std::string* out) {
  if (!NeedsShellQuoting(argument)) {
    out->append(argument);
    return;
  }
  out->push_back('\'');
  for (char c : argument) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so this closes them, adds an escaped quote
      // and reopens them: it's becomes 'it'\''s'.
      out->append("'\\''");
    } else {
      out->push_back(c);
    }
  }
  out->push_back('\'');
}

}  // namespace

// One empty slot stands for the program, as other methods read argv_[0] and start at argv_.begin()
// + 1 without checking the size.
CommandLine::CommandLine(NoProgram) : argv_(1) {}

CommandLine::CommandLine(const FilePath& program) : argv_(1) { SetProgram(program); }

CommandLine::CommandLine(int argc, const CharType* const* argv) { InitFromArgv(argc, argv); }

CommandLine::CommandLine(const StringVector& argv) { InitFromArgv(argv); }

bool CommandLine::Init(int argc, const char* const* argv) {
  DCHECK_ON_MAIN_THREAD();
  if (g_current_process_command_line) return false;
  g_current_process_command_line = new CommandLine(argc, argv);
  return true;
}

void CommandLine::Reset() {
  delete g_current_process_command_line;
  g_current_process_command_line = nullptr;
}

CommandLine* CommandLine::ForCurrentProcess() {
  CHECK(g_current_process_command_line) << "CommandLine::Init() has not run";
  return g_current_process_command_line;
}

bool CommandLine::InitializedForCurrentProcess() { return g_current_process_command_line != nullptr; }

void CommandLine::InitFromArgv(int argc, const CharType* const* argv) {
  StringVector arguments;
  for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i] ? argv[i] : "");
  InitFromArgv(arguments);
}

void CommandLine::InitFromArgv(const StringVector& argv) {
  argv_ = argv.empty() ? StringVector(1) : argv;
  switches_.clear();
  for (size_t i = 1; i < argv_.size(); ++i) {
    if (argv_[i] == kSwitchTerminator) break;
    std::string name, value;
    // A plain argument does not end the parse: "prog file --v" still has the switch v. For "--a=1
    // --a=2" the map ends with a = "2" while argv_ keeps both.
    if (ParseSwitch(argv_[i], &name, &value)) switches_[name] = value;
  }
}

FilePath CommandLine::GetProgram() const { return FilePath(argv_[0]); }

void CommandLine::SetProgram(const FilePath& program) { argv_[0] = program.value(); }

bool CommandLine::HasSwitch(std::string_view name) const { return switches_.find(name) != switches_.end(); }

std::string CommandLine::GetSwitchValueASCII(std::string_view name) const {
  StringType value = GetSwitchValueNative(name);
  if (!IsStringASCII(value)) {
    LOG(WARNING) << "the value of switch --" << name << " is not ASCII";
    return std::string();
  }
  return value;
}

CommandLine::StringType CommandLine::GetSwitchValueNative(std::string_view name) const {
  const auto it = switches_.find(name);
  return it == switches_.end() ? StringType() : it->second;
}

FilePath CommandLine::GetSwitchValuePath(std::string_view name) const { return FilePath(GetSwitchValueNative(name)); }

void CommandLine::AppendSwitch(std::string_view name) { AppendSwitchNative(name, {}); }

void CommandLine::AppendSwitchASCII(std::string_view name, std::string_view value) { AppendSwitchNative(name, value); }

void CommandLine::AppendSwitchNative(std::string_view name, std::string_view value) {
  StringType text(kSwitchPrefix);
  text.append(name);
  if (!value.empty()) {
    text.push_back(kSwitchValueSeparator);
    text.append(value);
  }
  AppendSwitchText(text);
}

void CommandLine::AppendSwitchPath(std::string_view name, const FilePath& path) {
  AppendSwitchNative(name, path.value());
}

void CommandLine::AppendSwitchText(const StringType& text) {
  std::string name, value;
  if (!ParseSwitch(text, &name, &value)) {
    LOG(WARNING) << "not a switch: " << text;
    return;
  }
  // The old entries must be gone before SwitchesEnd() picks the place. Appending --a=2 to {prog,
  // --a=1, file} first leaves {prog, file}; SwitchesEnd() then gives 1 and the result is {prog,
  // --a=2, file}.
  RemoveSwitch(name);
  argv_.insert(argv_.begin() + static_cast<ptrdiff_t>(SwitchesEnd()), text);
  switches_[name] = value;
}

void CommandLine::RemoveSwitch(std::string_view name) {
  const auto it = switches_.find(name);
  if (it == switches_.end()) return;
  switches_.erase(it);
  // Entries after the "--" are plain arguments and must survive: removing a from {prog, --a, --,
  // --a} leaves {prog, --, --a}.
  const auto terminator = std::find(argv_.begin() + 1, argv_.end(), kSwitchTerminator);
  const auto removed_begin = std::remove_if(argv_.begin() + 1, terminator, [&](const StringType& argument) {
    std::string argument_name, value;
    return ParseSwitch(argument, &argument_name, &value) && argument_name == name;
  });
  argv_.erase(removed_begin, terminator);
}

void CommandLine::CopySwitchesFrom(const CommandLine& source, std::span<const char* const> names) {
  for (const char* name : names) {
    if (source.HasSwitch(name)) AppendSwitchNative(name, source.GetSwitchValueNative(name));
  }
}

CommandLine::StringVector CommandLine::GetArgs() const {
  StringVector args;
  bool parsing_switches = true;
  for (size_t i = 1; i < argv_.size(); ++i) {
    // Only the first "--" is dropped; a later one is itself an argument, so "prog -- -- x" gives
    // {"--", "x"}.
    if (parsing_switches && argv_[i] == kSwitchTerminator) {
      parsing_switches = false;
      continue;
    }
    if (parsing_switches && IsSwitch(argv_[i])) continue;
    args.push_back(argv_[i]);
  }
  return args;
}

void CommandLine::AppendArg(std::string_view argument) {
  // Adding "-x" to {prog} gives {prog, --, -x}. A second "--" is not added, because it would read
  // back as an argument.
  if ((argument == kSwitchTerminator || IsSwitch(argument)) && !HasTerminator()) {
    argv_.emplace_back(kSwitchTerminator);
  }
  argv_.emplace_back(argument);
}

void CommandLine::AppendArguments(const CommandLine& other, bool include_program) {
  if (include_program) AppendArg(other.GetProgram().value());
  // Switches and plain arguments are copied in separate passes, because text after the other
  // line's "--" must not be taken as a switch. GetArgs() drops that "--", and AppendArg() adds one
  // here if an argument needs it.
  for (size_t i = 1; i < other.argv_.size() && other.argv_[i] != kSwitchTerminator; ++i) {
    if (IsSwitch(other.argv_[i])) AppendSwitchText(other.argv_[i]);
  }
  for (const StringType& argument : other.GetArgs()) AppendArg(argument);
}

CommandLine::StringType CommandLine::GetCommandLineString() const {
  StringType result;
  AppendQuoted(argv_[0], &result);
  const StringType arguments = GetArgumentsString();
  // This text is empty only when there are no arguments, as even an empty argument is written as
  // ''.
  if (!arguments.empty()) {
    result.push_back(' ');
    result.append(arguments);
  }
  return result;
}

CommandLine::StringType CommandLine::GetArgumentsString() const {
  StringType result;
  for (size_t i = 1; i < argv_.size(); ++i) {
    if (i > 1) result.push_back(' ');
    AppendQuoted(argv_[i], &result);
  }
  return result;
}

size_t CommandLine::SwitchesEnd() const {
  for (size_t i = 1; i < argv_.size(); ++i) {
    if (argv_[i] == kSwitchTerminator || !IsSwitch(argv_[i])) return i;
  }
  return argv_.size();
}

bool CommandLine::HasTerminator() const {
  return std::find(argv_.begin() + 1, argv_.end(), kSwitchTerminator) != argv_.end();
}

}  // namespace base

#pragma once

// A program's command line: the program, switches ("--name=value" or "-name=value", a value being optional)
// and plain arguments.
//
// Parsing rules:
//   - An argument is a switch when it starts with "--" or "-" followed by a name; the name runs to the first
//     '=' and the value is everything after it. "-" alone and "--=x" are plain arguments.
//   - A lone "--" ends switch parsing: every later argument is plain, even one that starts with "--".
//     "prog --a=b -- --c" has the switch a = "b" and the plain argument "--c".
//   - Switch names are case-sensitive and kept as written, as Linux programs treat their options.
//   - A repeated switch keeps its last value.
//
// argv() keeps the given arguments in their order, the "--" included, so checks that walk the raw list see
// what the user typed. Appended switches go before the first plain argument (or the "--"), so that the
// list still parses to the same switches when handed to a child process.
//
// The process-wide command line is set up once on the main thread before other threads start and is not
// locked; later changes (AppendSwitch on ForCurrentProcess()) belong on that thread too.

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/files/file_path.h"

namespace base {

class CommandLine {
 public:
  using StringType = std::string;
  using CharType = char;
  using StringVector = std::vector<StringType>;
  using SwitchMap = std::map<std::string, StringType, std::less<>>;

  enum NoProgram { NO_PROGRAM };

  explicit CommandLine(NoProgram);
  explicit CommandLine(const FilePath& program);
  CommandLine(int argc, const CharType* const* argv);
  explicit CommandLine(const StringVector& argv);
  CommandLine(const CommandLine&) = default;
  CommandLine(CommandLine&&) noexcept = default;
  CommandLine& operator=(const CommandLine&) = default;
  CommandLine& operator=(CommandLine&&) noexcept = default;

  // Sets up the process-wide command line from main()'s arguments. Returns false, and keeps the existing one
  // unchanged, when it was already set up: a second start-up road may call this again harmlessly.
  static bool Init(int argc, const char* const* argv);
  // Drops the process-wide command line so that tests can Init() again.
  static void Reset();
  // The process-wide command line; stops the process when Init() has not run.
  static CommandLine* ForCurrentProcess();
  static bool InitializedForCurrentProcess();

  // Replaces everything with a parse of `argv` (program first).
  void InitFromArgv(int argc, const CharType* const* argv);
  void InitFromArgv(const StringVector& argv);

  const StringVector& argv() const { return argv_; }

  FilePath GetProgram() const;
  void SetProgram(const FilePath& program);

  bool HasSwitch(std::string_view name) const;
  // Empty when the switch is absent or has no value. A value that is not ASCII gives empty text (and a
  // warning) from GetSwitchValueASCII; use the native form for such values.
  std::string GetSwitchValueASCII(std::string_view name) const;
  StringType GetSwitchValueNative(std::string_view name) const;
  FilePath GetSwitchValuePath(std::string_view name) const;
  const SwitchMap& GetSwitches() const { return switches_; }

  // Each Append replaces an earlier switch of the same name (its argv() entries too). An empty value is
  // written as the bare switch, which reads back as present with an empty value. The name is given without
  // its leading hyphens; the whole switch is written as "--name=value" and taken back as a parse of that
  // text, so a name that itself holds '=' splits there.
  void AppendSwitch(std::string_view name);
  void AppendSwitchASCII(std::string_view name, std::string_view value);
  void AppendSwitchNative(std::string_view name, std::string_view value);
  void AppendSwitchPath(std::string_view name, const FilePath& path);
  // Removes the switch and every argv() entry that set it.
  void RemoveSwitch(std::string_view name);
  // Appends those of `names` that `source` has, with their values.
  void CopySwitchesFrom(const CommandLine& source, std::span<const char* const> names);

  // The plain arguments, in order, without the "--" that ended switch parsing.
  StringVector GetArgs() const;
  // Appends a plain argument. One that would parse as a switch (or is "--") is put after a "--", which is
  // added first when none is there yet.
  void AppendArg(std::string_view argument);
  // Appends `other`'s switches and plain arguments (and its program as a plain argument when asked).
  void AppendArguments(const CommandLine& other, bool include_program);

  // argv() joined with spaces; an argument that a POSIX shell would split or expand is single-quoted, so the
  // text can be pasted into a shell. For logs and diagnostics: launching never goes through a shell.
  StringType GetCommandLineString() const;
  // The same without the program.
  StringType GetArgumentsString() const;

 private:
  // Inserts the switch text at the end of the switch part and records the switch.
  void AppendSwitchText(const StringType& text);
  // Index of the first plain argument or of the "--" that ends switch parsing (argv_.size() when none).
  size_t SwitchesEnd() const;
  bool HasTerminator() const;

  StringVector argv_;
  SwitchMap switches_;
};

}  // namespace base

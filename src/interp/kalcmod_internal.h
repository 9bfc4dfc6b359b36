// interp/kalcmod_internal.h: what the interpreter's files share and nobody else uses: logical
// lines and tokens, the command loop, running command files, the command table, options, help
// and the statements. Values and temporaries are eval/values.h's, the parser and the assignment
// statement eval/assign.h's.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "eval/values.h"

namespace KalcModule {
constexpr int interactiveStream = -2;  // the command source that is standard input

// ---- cmdline.cpp: logical lines and tokens.
// One logical line from the source: physical lines ending in a backslash are joined; a line that
// would exceed 255 characters is reported and cut before the offending piece.
std::string collectCommandLine(int source);
// Splits line into at most capacity tokens; with resolve, "$" words become script parameters.
int32_t scanCommandLine(const std::string& line, TokenArray& tokens, int32_t capacity,
                        bool resolve);
// "$n", "$1" .. "$89": the top parameter list's size or quoted value; other tokens unchanged.
std::string resolveParam(const std::string& token);

// ---- cmdloop.cpp: the command loop.
void commandLoop(const std::string& currentFile, int source, std::string& ending,
                 TokenArray& tokens, int32_t& n);
// Restarts the clock of the current line's timing report (option timing).
void restartLineClock();

// ---- kalcmod.cpp: running command files.
void execKalcFile(const std::string& currentFile, const std::string& file, bool& ok,
                  std::string& ending);
// The drivers' current-file name: the working directory followed by "/dummyCommand".
std::string driverFileName();
// What a statement may add to the fact base, recorded before it runs. A statement only appends
// tuples, relation names, set variables and temporaries until its value is complete (an
// assignment drops the old value after that, where nothing stops it), so cutting back to the
// record undoes a statement stopped half-way by Ctrl-C or by a failure that the run survives;
// a table that a clear of the statement kept aside (Globals::keepClearedTuples) comes back.
class StatementMark {
 public:
  StatementMark();
  void cutBack() const;
  // After cutBack, with no operation running: gives back the memory the statement grew (the
  // table's capacity, the scratch and key arrays), as the closure gives back its table of pairs.
  void giveBackMemory() const;

 private:
  int32_t size_, temps_, setVars_, capacity_;
  std::vector<NameNum> relations_;
};

// ---- commands.cpp: the command table.
enum class CommandResult { notMatched, done, endLoop };
// Group A: the command words in their fixed order.
CommandResult groupACommands(const std::string& currentFile, std::string& ending,
                             TokenArray& tokens, int32_t n);
// Group B: everything else; false only when the obsolete x = ... form matched no shape.
bool otherCommands(TokenArray& tokens, int32_t n);
// The words a command line starts with, from every part of the command table (this file, the
// file, picture, TSV, display and renaming commands), and whether the command writes a file:
// the writers are refused in the sandbox, and Tab completion offers every word. A new command
// word belongs here.
struct CommandWord {
  std::string_view word;
  bool writesFile;
};
std::span<const CommandWord> commandWords();
bool writesFile(std::string_view word);
// ---- completion.cpp: the words Tab offers for text: command words, keywords, option names and
// the relations, set variables and string variables in use, sorted, each once.
void completionsFor(std::string_view text, std::vector<std::string>& out);
// Empties the fact base and the variables and re-interns the predefined names.
void resetAll();

// ---- renamecmds.cpp: the prefix and suffix commands (addprefix ... delsuffixtrg, addprefixdb)
// with three tokens; false when the line is none of them or its set operand is not a set.
bool renameCommand(const TokenArray& tokens, int32_t n);
// The start of the message for a name that joining would make too long (renaming, .dup).
inline constexpr const char* catenateTooLong = "***Cannot catenate '";

// ---- options.cpp
void optionCommand(const std::string& word);

// ---- help.cpp
// The menu on standard output; the answer is one line of standard input, also in a script.
void putHelp();
// Section 0 .. 14 through PUT; 15 writes the help file (asking for its name); else "Exiting".
void putHelpPart(int number);
// Sections 1 .. 14 into the file, which is complete before returning; a file that cannot be
// written whole is left as it was (a message says why) and the result is false. An empty name
// is asked for on standard output and read from standard input.
bool putAllOfHelpToFile(const std::string& file);
// One line of help text to standard output or to the help file being written.
void PUT(const std::string& line);

// ---- statements.cpp: if, loop and for.
void ifStatement(const std::string& currentFile, int source, std::string& ending,
                 TokenArray& tokens, int32_t n);
void loopStatement(const std::string& currentFile, int source, std::string& ending,
                   TokenArray& tokens, int32_t kind);
// An else line with words after the else ("else if c then"): reports it, naming the line, and
// returns true. Such an else ends the branch before it like any else, but its own branch never
// runs: the condition it was meant to have is not tested.
bool elseWithCondition(const TokenArray& tokens, int32_t n);

// ---- statements.cpp: nesting depth of running for statements.
int32_t forStmtDepth();
}  // namespace KalcModule

// interp/kalcmod_internal.h: what the files of the command module (interp/, eval/, relops/)
// share and nobody else uses: the token array, the command loop and its helpers, the command
// table, the statements, values and temporaries, and the expression evaluator.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "factbase/nametab.h"
#include "factbase/sets.h"

namespace KalcModule {
constexpr int32_t maxTokens = 30;
constexpr int32_t strSize = 255;
constexpr int interactiveStream = -2;  // the command source that is standard input
constexpr const char* eofToken = "### EOF ###";

// Tokens 1 .. n of one logical line; slot 0 unused.
using TokenArray = std::array<std::string, maxTokens + 1>;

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
// The working directory as the platform gives it, ending with "/".
std::string workingDirectory();

// ---- commands.cpp: the command table.
enum class CommandResult { notMatched, done, endLoop };
// Group A: the command words in their fixed order.
CommandResult groupACommands(const std::string& currentFile, std::string& ending,
                             TokenArray& tokens, int32_t n);
// Group B: everything else; false only when the obsolete x = ... form matched no shape.
bool otherCommands(TokenArray& tokens, int32_t n);
// Empties the fact base and the variables and re-interns the predefined names.
void resetAll();

// ---- imagecmds.cpp: the compressed image (puttac, gettac), file name already evaluated.
void puttac(const std::string& file);
void gettac(const std::string& file);
// ---- end imagecmds.cpp

// ---- options.cpp
void optionCommand(const std::string& word);

// ---- help.cpp
// The menu on standard output; the answer is one line of standard input, also in a script.
void putHelp();
// Section 0 .. 14 through PUT; 15 writes the help file (asking for its name); else "Exiting".
void putHelpPart(int number);
// Sections 1 .. 14 into the file (created or emptied), which is closed before returning. An
// empty name is asked for on standard output and read from standard input.
void putAllOfHelpToFile(const std::string& file);
// One line of help text to standard output or to the help file being written.
void PUT(const std::string& line);

// ---- statements.cpp: if, loop and for.
void ifStatement(const std::string& currentFile, int source, std::string& ending,
                 TokenArray& tokens, int32_t n);
void loopStatement(const std::string& currentFile, int source, std::string& ending,
                   TokenArray& tokens, int32_t kind);

// ---- values.cpp: kinds of value, string variables, operand conversions, temporaries, printing.
bool isBOOL(std::string_view text);
bool isQuoted(std::string_view text);
bool isNumeric(std::string_view text);  // a number literal or a string variable holding one
int32_t findSTRINGVar(std::string_view name);
bool isSTRINGVar(std::string_view name);
const std::string& STRINGVarValue(int32_t position);
const std::string& STRINGVarName(int32_t position);
int32_t STRINGVarsSize();
void makeSTRINGVar(std::string_view name, std::string_view value);
void assignExistingSTRINGVar(std::string_view name, std::string_view value);
void clearSTRINGVar(std::string_view name);
void clearSTRINGVars();
std::string unquote(std::string_view text);
std::string evalSTRING(std::string_view text, bool warn);
void evalSet(std::string_view text, SetHandle& handle, bool& isNew);
SetHandle evalSetAsTempCanWarn(std::string_view text, bool warn);
void evalStringAsSingleton(std::string_view text, SetHandle& handle, bool& isNew);
SetHandle evalStringAsSingletonTemp(std::string_view text);
std::string newTemp();
void pushTempMark();
void clearAndPopTemps();
void freeIfTemp(std::string_view name);
bool isTempName(std::string_view name);
int32_t tempCount();
int32_t tempMarkTop();
void putRel(std::string_view name);
void putRelSample(std::string_view name, int32_t begin, int32_t count);
void putSetVar(std::string_view name);
void putSetVarSample(std::string_view name, int32_t begin, int32_t count);
void putSTRINGVar(std::string_view name);
void putRelValue(std::string_view name);
void putSetVarValue(std::string_view name);

// ---- parser.cpp, assign.cpp, asgnop.cpp: expressions and assignments.
void parseAssignment(TokenArray& tokens, int32_t count, bool& ok);
void parseDollarAssignment(TokenArray& tokens, int32_t count, bool& ok);
void parseExpression(TokenArray& tokens, int32_t count, bool& ok);
// One elementary assignment: tokens[2] is "="; ok is false when no form matches.
void assignOpCommands(TokenArray& tokens, int32_t count, bool& ok);

// ---- statements.cpp: nesting depth of running for statements.
int32_t forStmtDepth();
}  // namespace KalcModule

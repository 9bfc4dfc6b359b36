// interp/kalcmod.h: module KalcModule, the command interpreter: initialisation of the whole
// system, the drivers (prompt, script, interactive) and the operations a host program uses to
// run commands and evaluate expressions.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "eval/values.h"
#include "runtime/msg.h"

namespace KalcModule {
constexpr int version = 95;

// Initialises every module once, dependency first; a second call returns at once.
void init();
// The program: "-help" alone writes the help file; a script name (and its parameters) runs the
// script; no argument starts the prompt. Returns the exit status (255 after a fatal stop).
int Main(int argc, char** argv);
// Runs text as a one-line script (the virtual command file).
void RunCommand(const std::string& text);
void RegisterThenRunCommand(const std::string& text, Msg::Writer writer);
// Runs the script named by argv[1] with argv[2 ..] as its parameters.
void RunKalcScript(int argc, char** argv);
// kalc --sql DIALECT [--rounds N] SCRIPT [ARG ...] (argv[1] is "--sql"): writes the script as one
// SQL script on standard output, or nothing when a line has no SQL form. Returns the exit status.
int TranslateScriptToSQL(int argc, char** argv);
// The command loop on standard input, each physical line prompted with ">> ".
void RunInteractiveKalc();
// Runs one line of the prompt. Ctrl-C during it ends it with "***Interrupted" on standard
// error, and puts back the tuple table, relNames and the set variables as they were before it,
// its temporaries freed.
void RunPromptLine(const std::function<void()>& line);
// Evaluates text and reports its value through the EvalRegistry callbacks.
void EvalExpression(const std::string& text);
// The prompt driver: greeting, then "@> " lines until "q", "quit" or end of input.
void externalKalcDriver();

// The modules above the interpreter hand it their commands at start-up (main.cpp), before Main.
// A handler is tried on every line that no command of the interpreter's own takes, before the
// line is evaluated as an expression; it returns whether it ran the line. reset (may be null)
// runs with the command "reset". Registering the same pair again changes nothing.
using CommandHandler = bool (*)(TokenArray& tokens, int32_t n);
using SettingsReset = void (*)();
void RegisterCommands(CommandHandler handler, SettingsReset reset);
// A mode of the interactive prompt: the line that is exactly word runs enter, which returns to
// the prompt. A word registered again gets the newer entry.
using PromptMode = void (*)();
void RegisterPromptMode(const std::string& word, PromptMode enter);
}  // namespace KalcModule

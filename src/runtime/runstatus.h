// runtime/runstatus.h: module RunStatus, what the process's exit status says about the run. A
// script that cannot be started, a run stopped by --strict at its first error message, and the
// command `exitstatus N` (a script failing a build on purpose) each leave their status here; the
// command loops and the prompt driver ask stopRequested() after every command and unwind with
// the ending word "quit".
#pragma once
#include <string>

namespace RunStatus {
void init();

// --strict: from now on every line written on standard error is inspected, and a line that
// begins like an error message (errorMessage) stops the run with status 1.
void setStrict();
bool strict();
// True when text begins like one of the system's error messages ("***Error", "***ERROR",
// "***Sorry", "***TA Syntax error", ...); warnings, hints and progress reports are not errors.
bool errorMessage(const std::string& text);
// An error message was written (the stderr watch, or the error channel of module Msg).
void noteError();
bool errorSeen();

// The status the process ends with unless something later overrides it.
void setFailure(int status);
// `exitstatus N`: end the run like quit, then exit with N.
void requestExit(int status);
// The run must unwind now: an exit was requested, or strict mode met an error message.
bool stopRequested();
// The process's exit status for a run that ended without a fatal error.
int exitStatus();
}  // namespace RunStatus

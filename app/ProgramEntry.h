// What a start of the program does with its arguments: a plain start runs the
// program in the tray; with another instance running, the commands go to
// that one; with none, a command start starts the program beside itself and
// hands them over once it is up. Text for the caller and the exit code come
// from here.
#pragma once

#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/SingleInstance.h"

// Exit codes.
constexpr int kExitDone = 0;
constexpr int kExitNotCarriedOut = 1;  // nothing runs for --status/--close, or no answer
constexpr int kExitUsage = 2;

constexpr char kNotRunningText[] = "Nimbrel! 2000 is not running\n";
constexpr char kClosingText[] = "Nimbrel! 2000 is closing\n";
constexpr char kStartingText[] = "Nimbrel! 2000 is starting\n";

// The arguments after the program's name; returns the process's exit code.
// Runs the message loop when this process becomes the running instance.
int RunProgram(const std::vector<std::string>& args);

// What the running instance does with a request: the main form carries the
// commands out. Nothing runs from the close query on (the program is
// closing), nor before the main form is made (the start is under way; a box
// of the start may wait for OK). A --close is answered before it runs.
instance::Ran RunRequest(const std::vector<cmdline::Command>& commands,
                         const instance::InstanceWindow::AnswerNow& answerNow);

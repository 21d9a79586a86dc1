// The program's start, shared by the program entry and the whole-program
// tests so both start the same program.
#pragma once

#include "components/application.h"

// Readies `application`, gives it the program's title and makes the main form
// (Form1), which loads the stored settings and acts on the shell. What follows
// is the message loop: application.Run().
void StartProgram(vcl::TApplication& application);

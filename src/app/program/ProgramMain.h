// The program's run from the single-instance check to its end, over an existing QApplication:
// main() is this and nothing else, and tests drive the same run in a process of their own.
#pragma once

// Returns the program's exit code.
int RunProgram();

// app/App.h — the foamrun program: command line, play loop, headless loop, scenario runner.
#pragma once

namespace foam {
// Runs the program as `foamrun` would; returns the process exit status.
int RunApp(int argc, char** argv);
}

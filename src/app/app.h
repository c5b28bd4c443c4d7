#pragma once

namespace fc::app {
// The command line: see --help.
int Main(int argc, char** argv);
}  // namespace fc::app

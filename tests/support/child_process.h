#pragma once

// A program run as a child process, its standard output and error read back
// together: for the tests that start the built game or this test program again.

#include <string>
#include <vector>

namespace citydrive_test {

struct ProcessRun {
    int exitCode = -1;  // -1 when it could not start or did not exit normally
    std::string output;
};

// argv[0] is the program's path; no shell, so arguments pass as they are.
// env entries ("NAME=value") are set in the child only.
ProcessRun runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});

}  // namespace citydrive_test

#pragma once
// Helpers for the log-upload tests: read a tar.gz into name -> contents, and run a program with an argument
// vector and wait for its exit status.

#include <map>
#include <string>
#include <vector>

namespace logupload_test {

std::map<std::string, std::string> readArchive(const std::string& bytes);
// The exit code, or -1 when the program did not exit normally.
int runProgram(const std::string& program, const std::vector<std::string>& arguments);
// The sixteen arguments the application passes, with the given log folder.
std::vector<std::string> standardArguments(const std::string& logDirectory);

}  // namespace logupload_test

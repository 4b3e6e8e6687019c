// player-logupload: packs a log folder and sends it (see LogUploadTool.h). Started by the application with
// eight key/value pairs as its arguments.

#include <iostream>
#include <string>
#include <vector>

#include "outside/logupload/LogUploadTool.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return LogUploadTool::run(arguments, std::cout, std::cerr);
}

// Runs a built program through the shell as a user would, its standard
// output and standard error each into a file of its own, and reads them back
// whole: how the end-to-end and option tests run a program.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

inline std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

struct ShellRun {
  int status;     // the wait status
  int exit_code;  // -1 when the program did not exit
  std::string out;
  std::string err;
};

// `command` with its standard output and standard error sent to the files.
inline ShellRun run_shell(const std::string& command) {
  char dir[] = "/tmp/vorlindar-run-XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    ADD_FAILURE() << "no temporary folder for " << command;
    return {-1, -1, "", ""};
  }
  const std::string out = std::string(dir) + "/out";
  const std::string err = std::string(dir) + "/err";
  const int status = std::system((command + " > '" + out + "' 2> '" + err + "'").c_str());
  ShellRun r{status, WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(out),
             read_file(err)};
  std::remove(out.c_str());
  std::remove(err.c_str());
  rmdir(dir);
  return r;
}

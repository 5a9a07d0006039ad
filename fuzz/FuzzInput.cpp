#include "FuzzInput.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <streambuf>
#include <string>

#include "QVModuleAppl.h"

// Undefined behaviour stops a target like a crash, in the smoke run too (the
// tree is built with recoverable checks).
extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

namespace fuzz {

namespace {

class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

NullBuffer gNullBuffer;

}  // namespace

std::string TemporaryTemplate(const char* prefix) {
  return (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
}

std::string WriteInput(const uint8_t* data, size_t size) {
  // One file per process, unlinked at once and reached through its
  // descriptor: nothing is left behind, however the process ends.
  static const int fd = [] {
    std::string name = TemporaryTemplate("quorvel-fuzz");
    const int created = mkstemp(name.data());
    if (created < 0) {
      std::perror(name.c_str());
      std::abort();
    }
    unlink(name.c_str());
    return created;
  }();
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (ftruncate(fd, 0) != 0 ||
      (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))) {
    std::perror(path.c_str());
    std::abort();
  }
  return path;
}

ktz::ktzquorvel::QVModuleAppl& Root() {
    static ktz::ktzquorvel::QVModuleAppl root("project.config", "Quorvel", 2, 2, 0, 2004, 2014, 1);
    return root;
}

void Require(bool condition, const char* promise) {
    if (!condition) {
        std::fprintf(stderr, "broken promise: %s\n", promise);
        std::abort();
    }
}

QuietStdout::QuietStdout() : saved_(std::cout.rdbuf(&gNullBuffer)) {}

QuietStdout::~QuietStdout() { std::cout.rdbuf(saved_); }

}  // namespace fuzz

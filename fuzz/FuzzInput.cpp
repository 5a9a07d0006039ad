#include "FuzzInput.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <streambuf>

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

std::string WriteInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/quorvel-fuzz-" + std::to_string(getpid()) + ".bin";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    std::perror(path.c_str());
    std::abort();
  }
  if (size > 0 && std::fwrite(data, 1, size, f) != size) {
    std::perror(path.c_str());
    std::abort();
  }
  std::fclose(f);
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

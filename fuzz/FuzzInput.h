// Shared plumbing of the fuzz targets: the readers take a path, so the
// fuzzer's bytes go to a private temporary file first.
#ifndef QUORVEL_FUZZ_FUZZINPUT_H
#define QUORVEL_FUZZ_FUZZINPUT_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace ktz {
namespace ktzquorvel {
class QVModuleAppl;
}  // namespace ktzquorvel
}  // namespace ktz

namespace fuzz {

// A mkstemp/mkdtemp template for a name beginning with prefix in the system
// temporary directory (TMPDIR, else /tmp).
std::string TemporaryTemplate(const char* prefix);

// Writes the bytes to this process's temporary file (overwritten on each call,
// already unlinked, so never left behind) and returns a path that opens it.
std::string WriteInput(const uint8_t* data, size_t size);

// The root module of the targets, every key at its default, made once.
ktz::ktzquorvel::QVModuleAppl& Root();

// Aborts with the message on standard error unless the condition holds: the
// targets' check of what a reader promises for any input.
void Require(bool condition, const char* promise);

// Sends std::cout to a sink for the life of the object: the readers log every
// line, which would drown the fuzzer's own output and slow it down.
class QuietStdout {
 public:
  QuietStdout();
  ~QuietStdout();
  QuietStdout(const QuietStdout&) = delete;
  QuietStdout& operator=(const QuietStdout&) = delete;

 private:
  std::streambuf* saved_;
};

}  // namespace fuzz

#endif

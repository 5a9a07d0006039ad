// Helpers of the file readers' tests: a root for the module tree, star
// records built field by field, and one whole read with its console output.
#ifndef READERTESTSUPPORT_H
#define READERTESTSUPPORT_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "KTZMainModule.h"

// A file that opens and then fails at its first read with EIO, as a failing
// disk does: /proc/self/mem read from its start (page 0 is never mapped).
const std::string kUnreadableFile = "/proc/self/mem";

// The committed sample sites and updates files.
inline std::string ExamplesDir() { return std::string(QUORVEL_TEST_DATA) + "/../../examples"; }

// A root module: formats and prints every line raised below it.
class TestRoot : public ktz::ktzlib::KTZMainModule {
public:
    TestRoot() : KTZMainModule("Root", 2, 2, 0, 2004, 2014, 1) {}
    int InitModule() override { return 0; }
};

// A 27-byte star-catalogue record: the fields at their offsets, each in
// little-endian byte order (the order of the hosts this runs on).
inline std::string StarRecord(std::int32_t ra, float pmRa, std::int32_t dec, float pmDec,
                              std::int16_t parallax, std::int16_t mv, std::int16_t mp,
                              std::uint8_t catalogue, std::int32_t number)
{
    std::string bytes;
    auto put = [&bytes](const void* p, std::size_t n) {
        bytes.append(static_cast<const char*>(p), n);
    };
    put(&ra, 4);
    put(&pmRa, 4);
    put(&dec, 4);
    put(&pmDec, 4);
    put(&parallax, 2);
    put(&mv, 2);
    put(&mp, 2);
    put(&catalogue, 1);
    put(&number, 4);
    return bytes;
}

// Creates a Reader on the parent submodule and path, reads into data and
// returns Read's result; what the read printed goes to *output.
template <class Reader, class Parent, class Data>
int ReadCapturingStdout(Parent* parent, const std::string& path, Data* data, std::string* output)
{
    Reader reader(parent, path);
    testing::internal::CaptureStdout();
    const int result = reader.Read(data);
    *output = testing::internal::GetCapturedStdout();
    return result;
}

#endif

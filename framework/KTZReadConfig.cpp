/*
 * Reads one configuration file into a KTZConfig whose keys were declared beforehand. Faults are
 * logged through a KTZModuleConfigReader built on the given parent, and the first fault's code is
 * returned. Read loops over the file, ReadLine checks and stores one line after SplitLine cuts it
 * into three tokens, and Fail turns each fault into one logged line. The reader owns and deletes
 * both the module and the file.
 */
#include "KTZReadConfig.h"

#include <cstdint>
#include <locale>
#include <sstream>

#include "KTZConfig.h"
#include "KTZIStrFile.h"
#include "KTZModuleConfigReader.h"

namespace ktz {
namespace ktzlib {

namespace {

// The type words, their declaration codes and the type names of the messages.
struct TypeWord {
    const char* word;
    unsigned int type;
    const char* messageName;
};
const TypeWord kTypeWords[] = {
    {"int", kKTZParameterInteger, "integer"},
    {"double", kKTZParameterDouble, "double"},
    {"string", kKTZParameterString, "string"},
};
// Wraps the key, type word and value in messages so that each token's bounds are visible.
const char kQuote = '`';

// Formatted extraction of a number from the start of text in the classic
// locale; what follows the number is ignored. False when no number can be
// read or it is out of range.
template <class T>
bool ReadNumber(const std::string& text, T& value) {
    std::istringstream in(text);
    // The classic locale fixes '.' as the decimal point and allows no digit grouping, whatever the
    // global locale is. For an int, "12abc" reads as 12 and the rest is ignored.
    in.imbue(std::locale::classic());
    T read;
    in >> read;
    if (in.fail()) {
        return false;
    }
    // value is written only on success, so a failed read leaves the caller's number untouched.
    value = read;
    return true;
}

std::string Quoted(const std::string& text) { return kQuote + text + kQuote; }

}  // namespace

KTZReadConfig::KTZReadConfig(KTZSubModule* parent, const std::string& path)
    : pModule(new KTZModuleConfigReader(parent)), pFile(new KTZIStrFile(path)) {}

KTZReadConfig::~KTZReadConfig() {
    delete pFile;
    delete pModule;
}

bool KTZReadConfig::SplitLine(const std::string& line, std::string& type, std::string& key,
                              std::string& value) {
    std::istringstream in(line);
    in.imbue(std::locale::classic());
    std::string extra;
    if (!(in >> type >> key >> value)) {
        return false;
    }
    // A fourth token makes the extraction succeed, so "int a 1 2" is rejected. Trailing blanks
    // alone make it fail, and the line is accepted.
    return !(in >> extra);
}

int KTZReadConfig::Read(KTZConfig& config) {
    if (!pFile->Open()) {
        return Fail(KTZModuleConfigReader::kFileNotFound, " not found\n " + pFile->FailureText());
    }
    std::string line;
    std::int64_t lineNumber = 0;
    int result = 0;
    // The loop stops at the first nonzero result, so at most one fault per file is logged.
    while (result == 0 && pFile->ReadLine(line)) {
        ++lineNumber;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        result = ReadLine(config, line);
    }
    // The over-long line was never counted, so it is reported as lineNumber + 1: after three lines
    // read, the fourth is named.
    if (result == 0 && pFile->LineTooLong()) {
        result = Fail(KTZModuleConfigReader::kReadError,
                      ": " + KTZIStrFile::LongLineReason(lineNumber + 1));
    } else if (result == 0 && pFile->ReadFailed()) {
        result = Fail(KTZModuleConfigReader::kReadError, "");
    }
    pFile->Close();
    return result;
}

int KTZReadConfig::ReadLine(KTZConfig& config, const std::string& line) {
    std::string type;
    std::string key;
    std::string value;
    if (!SplitLine(line, type, key, value)) {
        return Fail(KTZModuleConfigReader::kParseError, ". String: " + line);
    }
    const std::string name = ". Parameter name " + Quoted(key);
    const KTZParameter* declaration = config.FindParameter(key);
    if (declaration == nullptr) {
        return Fail(KTZModuleConfigReader::kParameterNotFound, name);
    }
    // A key that already holds a value, from an earlier line or otherwise, fails here, before its
    // type word is checked.
    if (config.HasValue(key)) {
        return Fail(KTZModuleConfigReader::kParameterExists, name);
    }
    const TypeWord* typeWord = nullptr;
    for (const TypeWord& candidate : kTypeWords) {
        if (type == candidate.word) {
            typeWord = &candidate;
        }
    }
    if (typeWord == nullptr) {
        return Fail(KTZModuleConfigReader::kWrongParameterType,
                    ". Parameter type " + Quoted(type));
    }
    // The word must match the declared code: "double" for a key declared as an int fails here,
    // before the value is parsed.
    if (declaration->GetType() != typeWord->type) {
        return Fail(KTZModuleConfigReader::kWrongType,
                    name + " must be not " + typeWord->messageName + ".");
    }
    bool converted = true;
    if (typeWord->type == kKTZParameterInteger) {
        int number = 0;
        converted = ReadNumber(value, number);
        if (converted) {
            config.AddInteger(key, number);
        }
    } else if (typeWord->type == kKTZParameterDouble) {
        double number = 0.0;
        converted = ReadNumber(value, number);
        if (converted) {
            config.AddDouble(key, number);
        }
    } else {
        // A string needs no conversion: the token is stored as it stands, and converted stays
        // true.
        config.AddString(key, value);
    }
    if (converted) {
        return 0;
    }
    return Fail(KTZModuleConfigReader::kWrongParameterValue,
                name + " Value " + Quoted(value) + " is not " + typeWord->messageName + ".");
}

int KTZReadConfig::Fail(int code, const std::string& detail) {
    pModule->Error(code, "File " + pFile->GetName() + detail + "\n", nullptr);
    return code;
}

}  // namespace ktzlib
}  // namespace ktz

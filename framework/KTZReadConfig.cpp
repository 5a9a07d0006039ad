#include "KTZReadConfig.h"

#include <locale>
#include <sstream>

#include "KTZConfig.h"
#include "KTZIStrFile.h"
#include "KTZModuleConfigReader.h"

namespace ktz {
namespace ktzlib {

namespace {

const char kTypeInt[] = "int";
const char kTypeDouble[] = "double";
const char kTypeString[] = "string";
const char kQuote = '`';

// Formatted extraction of a number from the start of text in the classic
// locale; what follows the number is ignored. False when no number can be
// read or it is out of range.
template <class T>
bool ReadNumber(const std::string& text, T& value) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    T read;
    in >> read;
    if (in.fail()) {
        return false;
    }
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
    return !(in >> extra);
}

int KTZReadConfig::Read(KTZConfig& config) {
    if (!pFile->Open()) {
        return Fail(KTZModuleConfigReader::kFileNotFound, " not found");
    }
    std::string line;
    int result = 0;
    while (result == 0 && pFile->ReadLine(line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        result = ReadLine(config, line);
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
    if (config.HasValue(key)) {
        return Fail(KTZModuleConfigReader::kParameterExists, name);
    }
    const unsigned int declared = declaration->GetType();
    const std::string badValue = name + " Value " + Quoted(value);
    if (type == kTypeInt) {
        if (declared != kKTZParameterInteger) {
            return Fail(KTZModuleConfigReader::kWrongType, name + " must be not integer.");
        }
        int number = 0;
        if (!ReadNumber(value, number)) {
            return Fail(KTZModuleConfigReader::kWrongParameterValue, badValue + " is not integer.");
        }
        config.AddInteger(key, number);
    } else if (type == kTypeDouble) {
        if (declared != kKTZParameterDouble) {
            return Fail(KTZModuleConfigReader::kWrongType, name + " must be not double.");
        }
        double number = 0.0;
        if (!ReadNumber(value, number)) {
            return Fail(KTZModuleConfigReader::kWrongParameterValue, badValue + " is not double.");
        }
        config.AddDouble(key, number);
    } else if (type == kTypeString) {
        if (declared != kKTZParameterString) {
            return Fail(KTZModuleConfigReader::kWrongType, name + " must be not string.");
        }
        config.AddString(key, value);
    } else {
        return Fail(KTZModuleConfigReader::kWrongParameterType,
                    ". Parameter type " + Quoted(type));
    }
    return 0;
}

int KTZReadConfig::Fail(int code, const std::string& detail) {
    pModule->Error(code, "File " + pFile->GetName() + detail + "\n", nullptr);
    return code;
}

}  // namespace ktzlib
}  // namespace ktz

/*
 * Reads an orbit-updates text file line by line into the update collection. Read opens the file,
 * skips empty and "#" lines, passes each other line to ParseUpdate, and stops at the first line
 * that fails. ParseUpdate splits a line into its 11 fields, parses them in order and adds one
 * update. Errors, progress marks and the summary go through the owned message module; the
 * destructor deletes it together with the file object.
 */
#include "QVReadUpdatesData.h"


#include "KTZFieldParser.h"
#include "QVLineFields.h"

namespace ktz {
namespace ktzquorvel {

namespace {
// A progress mark before the 1st, 101st, 201st ... update.
const unsigned kUpdatesPerMark = 100;
}  // namespace

QVReadUpdatesData::QVReadUpdatesData(QVUpdatesDataReaderSubModule* parent, const std::string& path)
    : pModule(new QVModuleUpdatesDataReader(parent)), pFile(new ktzlib::KTZIStrFile(path))
{
}

QVReadUpdatesData::~QVReadUpdatesData()
{
    delete pModule;
    delete pFile;
}

int QVReadUpdatesData::Read(QVData* data)
{
    using M = QVModuleUpdatesDataReader;
    QVUpdateData* updates = data->GetUpdateData();
    if (!pFile->Open()) {
        pModule->Error(M::kCantOpen, pFile->FailureText() + "\n", nullptr);
        return M::kCantOpen;
    }
    pModule->Info(M::kStart, "", nullptr);

    // Counts every line read, skipped ones included, so that the number names the line as it
    // stands in the file.
    std::uint32_t lineNumber = 0;
    unsigned updatesRead = 0;
    int result = 0;
    std::string line;
    while (pFile->ReadLine(line)) {
        ++lineNumber;
        if (line.empty() || line[0] == '#') continue;
        if (ParseUpdate(updates, line, lineNumber) != 0) {
            result = M::kReadError;
            break;
        }
        // Tested before the increment, so a mark comes before the 1st, 101st, 201st update
        // (updatesRead 0, 100, 200).
        if (updatesRead % kUpdatesPerMark == 0) pModule->Message(M::kProgress, "", nullptr);
        ++updatesRead;
    }
    // A failed read of the file is no end of it.
    if (result != 0 || pFile->ReadFailed()) {
        pModule->Error(M::kReadError, ReadErrorText(*pFile, lineNumber + 1), nullptr);
        result = M::kReadError;
    }
    // Closes the row of progress marks before the summary, on the error path as well.
    pModule->Message(M::kEndOfMarks, "", nullptr);
    pModule->Info(M::kDone, std::to_string(updatesRead) + " updates.\n", nullptr);
    // Reached on every path after a successful Open, so the file is never left open.
    pFile->Close();
    return result;
}

int QVReadUpdatesData::ParseUpdate(QVUpdateData* updates, const std::string& line,
                                   std::uint32_t lineNumber)
{
    using M = QVModuleUpdatesDataReader;
    Fields fields;
    if (!SplitUpdateLine(line, fields)) {
        pModule->Error(M::kCantReadUpdate, LineNumberText(lineNumber), nullptr);
        return M::kCantReadUpdate;
    }
    ktzastroio::KTZFieldParser parser;
    int id = 0;
    // values[0] stays unused because field 0 is the integer id; the array has kFieldCount entries
    // so that k indexes fields and values alike.
    double values[kFieldCount] = {};  // values[1..10]: epoch to position angle
    for (std::size_t k = 0; k < kFieldCount; ++k) {
        const bool ok = k == 0 ? parser.Parse(fields[0], &id) : parser.Parse(fields[k], &values[k]);
        if (!ok) {
            // Parsing stops at the first unreadable field, so later fields are not checked and no
            // update is added for the line.
            const int code = M::kFirstField + static_cast<int>(k);
            pModule->Error(code, LineNumberText(lineNumber), nullptr);
            return code;
        }
    }
    updates->AddUpdate(id, values[1], values[2], values[3], values[4], values[5], values[6],
                       values[7], values[8], values[9], values[10]);
    return 0;
}

bool QVReadUpdatesData::SplitUpdateLine(const std::string& line, Fields& fields)
{
    return SplitFields(line, fields);
}

}  // namespace ktzquorvel
}  // namespace ktz

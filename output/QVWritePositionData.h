#ifndef QVWRITEPOSITIONDATA_H
#define QVWRITEPOSITIONDATA_H

#include <memory>
#include <string>

namespace ktz {
namespace ktzlib {
class KTZOStrFile;
class KTZOutputBatch;
class KTZSubModule;
}  // namespace ktzlib

namespace ktzquorvel {

class QVData;
class QVModuleEventPosWriter;
class QVPointEvent;
class QVPos;

// Writes the report files of every observing site: "<name>.txt" (text
// tables), "<name>.ltx" (LaTeX document) and "<name>.htm" (the text tables in
// an HTML page), as the site's output-type bits 1, 2 and 4 ask, one table per
// bit of its sort type. The operations on one file return 0, or 1 at the
// first failed write, after which nothing more is written to that file.
class QVWritePositionData {
public:
    // parent: the application's QVEventPosWriterSubModule.
    explicit QVWritePositionData(ktzlib::KTZSubModule* parent);
    virtual ~QVWritePositionData();

    QVWritePositionData(const QVWritePositionData&) = delete;
    QVWritePositionData& operator=(const QVWritePositionData&) = delete;

    // Every site of the site array; 0, or 3 when some site's files could not
    // all be written or put in place (the other sites are still written, and
    // no closing line says the files have been written). The reports are
    // put in place together once all are written, before the closing line.
    int WritePositions(QVData* data);
    // The files of one site; 0 also when it has no point events (then a
    // warning and no file). 1 a file cannot be created, 3 one cannot be
    // written (its close included, and called alone its putting in place), 8
    // one is an input of the run, 9 one would replace an output the run has
    // written (neither written); each Error line names the file and why; the
    // first failure is kept, later files are still tried. A file that fails
    // leaves an earlier file of its name as it was; one that replaces a file
    // whose owner, group or mode it cannot keep gets a warning. Called alone,
    // each file is put in place at its close.
    int WritePosition(QVPos* site, const std::string& identity);

    // HTML page: prologue, the whole text report, epilogue.
    int WriteHtmFile(QVPos* site, ktzlib::KTZOStrFile* file, const std::string& identity,
                     QVPointEvent** events, unsigned count);
    int WriteHtmHeader(ktzlib::KTZOStrFile* file);
    int WriteHtmEnd(ktzlib::KTZOStrFile* file);

    // Text report: header block, then one 236-column table per sort bit.
    int WriteTxtFile(QVPos* site, ktzlib::KTZOStrFile* file, const std::string& identity,
                     QVPointEvent** events, unsigned count);
    int WriteTxtHeader(QVPos* site, ktzlib::KTZOStrFile* file, const std::string& identity,
                       unsigned count);
    int WriteTxtTables(QVPos* site, ktzlib::KTZOStrFile* file, QVPointEvent** events,
                       unsigned count);
    // Sorts events in place by key, then writes caption, head, rows, foot.
    int WriteTxtTable(ktzlib::KTZOStrFile* file, QVPointEvent** events, unsigned count,
                      int key);
    int WriteTxtTableHeader(ktzlib::KTZOStrFile* file);
    int WriteTxtTableFooter(ktzlib::KTZOStrFile* file);
    int WriteTxtEvent(QVPointEvent* pe, ktzlib::KTZOStrFile* file);

    // LaTeX report: title page, then per sort bit a numbered table in pages
    // of 20 rows, each a sideways 21-column tabular.
    int WriteLtxFile(QVPos* site, ktzlib::KTZOStrFile* file, const std::string& identity,
                     QVPointEvent** events, unsigned count);
    int WriteLtxHeader(QVPos* site, ktzlib::KTZOStrFile* file, const std::string& identity,
                       unsigned count);
    int WriteLtxTables(QVPos* site, ktzlib::KTZOStrFile* file, const std::string& identity,
                       QVPointEvent** events, unsigned count);
    // Sorts events in place by key once, then writes its pages; nothing when
    // count is 0.
    int WriteLtxTable(QVPos* site, ktzlib::KTZOStrFile* file, const std::string& identity,
                      QVPointEvent** events, unsigned count, int key, int tableNumber);
    // pageIndex from 0.
    int WriteLtxPage(QVPos* site, ktzlib::KTZOStrFile* file, const std::string& identity,
                     QVPointEvent** events, unsigned count, int key, int tableNumber,
                     int pageIndex);
    // pageNumber from 1.
    int WriteLtxPageHeader(QVPos* site, ktzlib::KTZOStrFile* file, const std::string& identity,
                           int tableNumber, int pageNumber, int key);
    int WriteLtxEvent(QVPointEvent* pe, ktzlib::KTZOStrFile* file);
    int WriteLtxPageEnd(ktzlib::KTZOStrFile* file);
    int WriteLtxEnd(ktzlib::KTZOStrFile* file);

private:
    // Writes a piece of the text report, HTML-escaped while it is being
    // embedded in the HTML page; false when the write failed.
    bool PutTxt(ktzlib::KTZOStrFile* file, const std::string& text);

    QVModuleEventPosWriter* pModule;
    // Set by WriteHtmFile while it embeds the text report.
    bool embeddingInHtml;
    // While WritePositions runs: the reports written, to be put in place,
    // each tagged with its site's index.
    std::unique_ptr<ktzlib::KTZOutputBatch> pendingReports;
    int pendingSite;
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif

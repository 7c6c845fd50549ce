/*
 * Streams lines to a file writer and holds back its failure until the commit. The constructor and
 * the guarded writes keep an EFCreateError and leave no writer behind, which turns later writes
 * into no-ops. Commit goes through the same guard and then rethrows what was kept, so a caller
 * that skips it never learns of the failure.
 */
#include "platform/TLinesToFile.h"

#include "platform/Exceptions.h"
#include "platform/TStringList.h"

namespace orbitrelle {

TLinesToFile::TLinesToFile(const std::string& fileName) {
    try {
        FWriter.emplace(fileName);
    } catch (const EFCreateError&) {
        FFailure = std::current_exception();
    }
}

template <typename Write>
void TLinesToFile::Guarded(const Write& write) {
    if (!FWriter) return;
    try {
        write(*FWriter);
    } catch (const EFCreateError&) {
        // The writer has removed its temporary file; what comes after has nowhere to go.
        FFailure = std::current_exception();
        FWriter.reset();
    }
}

void TLinesToFile::AddLine(std::string_view line) {
    Guarded([line](TFileWriter& writer) {
        writer.Write(line);
        writer.Write("\r\n");
    });
}

void TLinesToFile::AddLines(const TStringList& lines) {
    Guarded([&lines](TFileWriter& writer) { lines.WriteTo(writer); });
}

void TLinesToFile::Commit() {
    Guarded([](TFileWriter& writer) { writer.Commit(); });
    if (FFailure) std::rethrow_exception(FFailure);
}

}  // namespace orbitrelle

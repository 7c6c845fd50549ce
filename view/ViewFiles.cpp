#include "view/ViewFiles.h"

#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "view/EViewError.h"

namespace orbitrelle {

std::string ReadViewFile(const std::string& path) {
    try {
        return std::string(ReadWholeFile(path).View());
    } catch (const Exception& error) {
        throw EViewError(error.what());
    }
}

void WriteViewFile(const std::string& path, std::string_view bytes) {
    try {
        TFileWriter writer(path);
        writer.Write(bytes);
        writer.Commit();
    } catch (const Exception& error) {
        throw EViewError(error.what());
    }
}

}  // namespace orbitrelle

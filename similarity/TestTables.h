#pragma once

// Helpers for the similarity tests: the shared ones they use, and a name list as one text.

#include <string>

#include "platform/TStringList.h"
#include "table/TZytoPrimitiveTable.h"
#include "table/TableOf.h"
#include "testing/TextOf.h"

namespace orbitrelle {

using testing_support::Catch;
using testing_support::RenderCells;
using testing_support::TableOf;

// The names separated by a space.
inline std::string Render(const TStringList& names) {
    std::string text;
    for (int k = 0; k < names.Count(); ++k) {
        if (k > 0) text += ' ';
        text += names[k];
    }
    return text;
}

}  // namespace orbitrelle

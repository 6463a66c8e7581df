// The keyword file reader over any bytes: the text's decoding, then a JSON document read
// with the bounds of outside JSON, or the table's split. Every input is read into lines
// or refused as a keyword file that cannot be used; nothing else escapes it. The seeds
// are lists, exports and tables nested far past the bound.
#include "app/core/exchange/keyword_file_text.h"
#include "app/core/util/failures.h"
#include "app/keywords/export/keyword_text_lines.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const std::vector<QStringList> lines = quorvel::keywordTextLines(quorvel::keywordFileText(bytes));
        // Blank lines are left out: every line read holds a cell.
        for (const QStringList &cells : lines)
            if (cells.isEmpty())
                std::abort();
    } catch (const quorvel::KeywordFileException &) {
    }
    return 0;
}

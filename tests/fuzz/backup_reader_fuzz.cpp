// The backup reader: the input as a backup file, its header checked and every row read to
// the end. It fails only with the reader's own errors; whatever it gives is nested no
// deeper than the bound. The seeds hold lines nested far past the bound.
#include "app/core/exchange/backup_reader.h"
#include "app/core/util/failures.h"
#include "platform/json/bounded_json.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// How deep a value nests (a scalar: 0), walked without recursion.
int depthOf(const nlohmann::ordered_json &root)
{
    int deepest = 0;
    std::vector<std::pair<const nlohmann::ordered_json *, int>> open{{&root, 0}};
    while (!open.empty()) {
        const auto [value, depth] = open.back();
        open.pop_back();
        if (!value->is_structured())
            continue;
        deepest = std::max(deepest, depth + 1);
        for (const auto &element : *value)
            open.emplace_back(&element, depth + 1);
    }
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace quorvel;
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    try {
        BackupReader reader(input);
        if (!reader.header().is_object() || depthOf(reader.header()) > maxJsonDepth)
            std::abort();
        while (std::optional<BackupRow> row = reader.next()) {
            // A row is an object, within the bound with the two levels of its line.
            if (!row->row.is_object() || depthOf(row->row) > maxJsonDepth - 1)
                std::abort();
        }
        if (const std::optional<nlohmann::ordered_json> settings = reader.takeSettings())
            if (!settings->is_object() || depthOf(*settings) > maxJsonDepth - 1)
                std::abort();
    } catch (const BackupFormatException &) {
    }
    return 0;
}

/*
 * Builds a second table from the English one by walking the section schema and copying each entry
 * with a marker before its text. The table holds raw pointers into strings, messages and entry
 * lists, so one object owns all of that storage and is kept for the whole run.
 */
#include "pseudo_table.h"

#include <deque>
#include <string>
#include <vector>

namespace quorvel::test {

using namespace quorvel::texts;

namespace {

struct PseudoData
{
    // A deque does not move its elements when it grows at the end. The pointers from keep and the
    // addresses of messages rely on this; a vector would leave them dangling.
    std::deque<std::string> strings;
    std::deque<MessageData> messages;
    std::vector<std::vector<EntryData>> sections;
    std::vector<const EntryData *> sectionPointers;
    TableData table{AppLocale::ru, nullptr};

    const char *keep(std::string s)
    {
        strings.push_back(std::move(s));
        return strings.back().c_str();
    }

    PseudoData()
    {
        const TableData &en = englishTableData();
        for (int s = 0; s < textSectionCount; ++s) {
            std::vector<EntryData> entries;
            for (int i = 0; i < sectionSchema[s].keyCount; ++i) {
                const EntryData &e = en.sections[s][i];
                if (e.text) {
                    entries.push_back({keep(std::string("[ru] ") + e.text), nullptr});
                    continue;
                }
                // A copy, so the English table stays unchanged.
                MessageData m = *e.message;
                if (m.plural) {
                    // one, few, many from the English one and other forms, other kept.
                    const std::string one = m.forms[1] ? m.forms[1] : m.forms[5];
                    const std::string other = m.forms[5];
                    m.forms[1] = keep("[ru one] " + one);
                    m.forms[3] = keep("[ru few] " + other);
                    m.forms[4] = keep("[ru many] " + other);
                    m.forms[5] = keep("[ru other] " + other);
                } else {
                    m.forms[5] = keep(std::string("[ru] ") + m.forms[5]);
                }
                messages.push_back(m);
                entries.push_back({nullptr, &messages.back()});
            }
            sections.push_back(std::move(entries));
        }
        for (const auto &s : sections)
            sectionPointers.push_back(s.data());
        // Taken after the last push, since growth may move the array.
        table.sections = sectionPointers.data();
    }
};

} // namespace

const TableData &pseudoRussianTableData()
{
    // Built on the first call.
    static const PseudoData data;
    return data.table;
}

} // namespace quorvel::test

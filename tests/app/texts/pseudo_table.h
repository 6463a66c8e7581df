#pragma once

// A stand-in second language for tests: the English table with every text marked, and
// plural messages given Russian-style forms, so a switch shows on screen.

#include "app/texts/table_data.h"

namespace quorvel::test {

const quorvel::texts::TableData &pseudoRussianTableData();

} // namespace quorvel::test

#pragma once
// What the export of the chosen variants writes: the store-metadata folder layout of
// the App Store and Google Play, and the table with a row per country.
#include "app/core/exchange/sheet_table.h"
#include "app/core/exchange/text_files.h"
#include "app/keywords/drafts/variant_text.h"

namespace quorvel {

// Whether the store has a metadata folder layout (RuStore has none).
bool hasMetadataFolder(EStore store);

// The files of the pairs: the App Store "<locale>/name.txt", "subtitle.txt",
// "keywords.txt" (and "description.txt"), Google Play "android/<locale>/title.txt",
// "short_description.txt" (and "full_description.txt"). A locale that is no plain file
// name raises OperationError (invalid) naming it, before any file is made.
std::vector<TextFile> metadataFolderFiles(EStore store, const std::vector<ExportPair> &pairs);

// The table of the pairs: a row per country of each group with its fields and their
// lengths in code points, the goal, the reach and the remarks. The workbook form heads
// in the interface's language; the machine form (CSV) in English keys and codes.
enum class ExportTableForm { workbook, machine };
SheetTable draftExportTable(const ChosenExportPlan &plan, const std::vector<ExportPair> &pairs, ExportTableForm form);

} // namespace quorvel

/*
 * Packs tables or ready CSV bytes into one ZIP held in memory; the table overload renders each
 * table and hands the results to the other.
 */
#include "app/core/exchange/csv_archive.h"

#include "app/files/archive/zip_entry.h"
#include "app/files/archive/zip_writer.h"
#include "app/core/exchange/delimited_text.h"

namespace quorvel {

QByteArray csvArchiveBytes(const std::vector<SheetTable> &tables)
{
    std::vector<CsvFile> files;
    for (const SheetTable &table : tables)
        files.push_back({table.name, csvFileBytes(table)});
    return csvArchiveBytes(std::move(files));
}

QByteArray csvArchiveBytes(std::vector<CsvFile> files)
{
    archive::ZipArchive zip;
    for (CsvFile &file : files) {
        archive::ByteList bytes(file.bytes.begin(), file.bytes.end());
        // Dropped once copied, so the source bytes of the files already packed do not pile up
        // beside their copies.
        file.bytes = QByteArray();
        zip.put(archive::ZipEntry::fromBytes((file.name + QStringLiteral(".csv")).toStdString(),
                                             archive::ByteBlock::owned(std::move(bytes))));
    }
    const archive::ByteBlock written = archive::writeZipArchive(zip);
    // Copies the bytes out, so the result outlives the block.
    return QByteArray(reinterpret_cast<const char *>(written.data()), qsizetype(written.size()));
}

} // namespace quorvel

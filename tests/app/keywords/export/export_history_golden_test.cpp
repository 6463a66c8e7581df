// Each format's export with history of a seeded app, byte for byte against its golden: the
// history read and the writers may change how they work, never what they write. A ZIP (the
// CSV files, the workbook) is compared by its entries, which it stamps with the time it was
// written. QUORVEL_WRITE_GOLDENS=1 writes the goldens instead, for review.
#include "app/files/archive/zip_entry_content.h"
#include "app/files/archive/zip_reader.h"
#include "app/keywords/export/export_history.h"
#include "app/keywords/export/keyword_export_file.h"
#include "app/texts/translation_settings.h"
#include "tests/app/keywords/export/seeded_export.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quorvel {
namespace {

void expectGolden(const QString &name, const QByteArray &bytes)
{
    const QString path = test::fixturePath(QStringLiteral("keywords/export_history/") + name);
    if (qEnvironmentVariableIsSet("QUORVEL_WRITE_GOLDENS")) {
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return;
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray golden = in.readAll();
    EXPECT_EQ(bytes.size(), golden.size()) << name.toStdString();
    EXPECT_TRUE(bytes == golden) << name.toStdString();
}

// Each entry of the archive beside its golden, "NAME/ENTRY" with the entry's slashes as "_".
void expectGoldenEntries(const QString &name, const QByteArray &bytes)
{
    archive::ZipArchive zip = archive::readZipArchive(
        archive::ByteSpan(reinterpret_cast<const std::uint8_t *>(bytes.constData()), size_t(bytes.size())));
    ASSERT_GT(zip.count(), 1u) << name.toStdString();
    for (archive::ZipEntry &entry : zip) {
        const std::optional<archive::ByteBlock> content = archive::entryContentBytes(entry);
        ASSERT_TRUE(content) << entry.name;
        QString entryName = QString::fromStdString(entry.name);
        entryName.replace(QLatin1Char('/'), QLatin1Char('_'));
        expectGolden(name + QLatin1Char('/') + entryName,
                     QByteArray(reinterpret_cast<const char *>(content->data()), qsizetype(content->size())));
    }
}

TEST(ExportHistoryGoldens, EveryFormatWritesItsGoldenBytes)
{
    test::awaitTask(texts::TranslationSettings::instance().setAppLanguage(texts::AppLocale::en));
    test::SeededExport file;
    const RowHistorySources sources = file.sources();
    const QDateTime exportedAt(QDate(2026, 12, 31), QTime(9, 30), Qt::UTC);
    struct Case
    {
        const char *name;
        std::optional<QString> firstDay;
    };
    for (const Case &c : {Case{"year", std::nullopt}, Case{"from-12-29", QStringLiteral("2026-12-29")}}) {
        SCOPED_TRACE(c.name);
        const KeywordExportData data = test::awaitTask(withExportHistory(sources, file.keywords(), {}, c.firstDay));
        size_t days = 0;
        for (const KeywordWithHistory &entry : data.entries)
            days += entry.history.size();
        // 84 keywords, each with its days from the first one on.
        ASSERT_EQ(data.entries.size(), 84u);
        EXPECT_EQ(days, c.firstDay ? 84u * 2 : 84u * 3);
        const QString base = QString::fromLatin1(c.name);
        expectGoldenEntries(base + QStringLiteral(".zip"),
                            keywordExportBytes(data, EExportFormat::csv, true, exportedAt));
        expectGolden(base + QStringLiteral(".json"), keywordExportBytes(data, EExportFormat::json, true, exportedAt));
        expectGoldenEntries(base + QStringLiteral(".xlsx"),
                            keywordExportBytes(data, EExportFormat::xlsx, true, exportedAt));
    }
}

} // namespace
} // namespace quorvel

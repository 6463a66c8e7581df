#include "app/sources/modules/manifest_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace quorvel;

namespace {

QString readWith(const QByteArray &content)
{
    QTemporaryDir folder;
    QFile file(folder.filePath("quorvel-module.json"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    auto result = readManifestFile(folder.path());
    if (auto *manifest = std::get_if<ModuleManifest>(&result))
        return "read " + manifest->id;
    return std::get<QString>(result);
}

TEST(ManifestFile, BadFilesGiveOneLineNamingTheFile)
{
    struct Case
    {
        const char *what;
        QByteArray content;
        QString starts;
    };
    const QByteArray good = R"({"format": "quorvel-module", "version": 1, "module": {"id": "m", "name": "M"},
        "run": {"command": ["m"]}, "ideas": {"stores": ["appStore"]}, "limit": {"every": 1}})";
    const Case cases[] = {
        {"good", good, "read m"},
        {"empty", "", "quorvel-module.json is not JSON: "},
        {"not json", "{format", "quorvel-module.json is not JSON: "},
        {"text after", good + " {}", "quorvel-module.json is not JSON: "},
        {"bad utf-8", "{\"format\": \"\xff\xfe\"}", "quorvel-module.json is not JSON: "},
        {"deep", QByteArray(100000, '[') + QByteArray(100000, ']'),
         "quorvel-module.json is not JSON: nested more than 64 deep"},
        {"huge", "\"" + QByteArray(1024 * 1024 + 10, 'a') + "\"", "quorvel-module.json is larger than 1 MB"},
        {"every field wrong", R"({"format": 1, "version": "x", "module": [], "run": 3})",
         "quorvel-module.json: format: not a text"},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(readWith(c.content).startsWith(c.starts)) << c.what << ": " << readWith(c.content).toStdString();
    EXPECT_TRUE(std::get<QString>(readManifestFile("/nonexistent/folder")).startsWith("quorvel-module.json: "));
}

} // namespace

#pragma once

// Test data and reference tools shared by the LZMA, XZ and bzip2 codec tests.

#include "app/files/io/byte_input.h"
#include "app/files/io/byte_output.h"
#include "app/files/io/decoded_window.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace quorvel::codecs::test {

using Bytes = std::vector<uint8_t>;

// Runs a reference tool with `input` on standard input; gives its standard
// output. `ok` says whether it ran and exited with 0.
inline Bytes runTool(const QString &program, const QStringList &args, const Bytes &input, bool *ok = nullptr,
                     QByteArray *errors = nullptr)
{
    QProcess process;
    process.start(program, args);
    bool fine = process.waitForStarted(10000);
    if (fine) {
        qint64 written = 0;
        while (written < qint64(input.size())) {
            const qint64 n =
                process.write(reinterpret_cast<const char *>(input.data()) + written, qint64(input.size()) - written);
            if (n <= 0)
                break;
            written += n;
            process.waitForBytesWritten(10000);
        }
        process.closeWriteChannel();
        fine =
            process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
    if (ok)
        *ok = fine;
    if (errors)
        *errors = process.readAllStandardError();
    const QByteArray out = process.readAllStandardOutput();
    return Bytes(out.begin(), out.end());
}

inline Bytes randomBytes(size_t n, uint32_t seed = 1)
{
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto &b : out)
        b = uint8_t(rng());
    return out;
}

// Text of made-up words with some structure, so it compresses like prose.
inline Bytes textBytes(size_t n, uint32_t seed = 7)
{
    static const char *const words[] = {"keyword", "ranking", "store",    "market", "volume",   "the",   "of",   "and",
                                        "search",  "app",     "listing",  "rival",  "chart",    "daily", "scan", "to",
                                        "idea",    "verdict", "subtitle", "review", "category", "a",     "in",   "top"};
    std::mt19937 rng(seed);
    Bytes out;
    out.reserve(n + 16);
    while (out.size() < n) {
        const char *w = words[rng() % (sizeof(words) / sizeof(words[0]))];
        out.insert(out.end(), w, w + std::char_traits<char>::length(w));
        const uint32_t r = rng() % 16;
        out.push_back(r == 0 ? '\n' : r == 1 ? '.' : ' ');
    }
    out.resize(n);
    return out;
}

inline Bytes repetitiveBytes(size_t n)
{
    Bytes out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = uint8_t("abcabcabd"[i % 9]);
    return out;
}

// Something like machine code: random bytes with many CALL/JMP instructions.
inline Bytes x86LikeBytes(size_t n, uint32_t seed = 3)
{
    std::mt19937 rng(seed);
    Bytes out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = uint8_t(rng() % 7 == 0 ? 0 : rng());
    for (size_t i = 0; i + 5 <= n; i += 5 + rng() % 40) {
        out[i] = rng() % 2 ? 0xE8 : 0xE9;
        const int32_t rel = int32_t(rng() % 200000) - 100000;
        for (int k = 0; k < 4; ++k)
            out[i + 1 + k] = uint8_t(uint32_t(rel) >> (8 * k));
    }
    return out;
}

// A few MiB of real text: the system's C headers, in name order (synthetic text
// where they are missing).
inline Bytes realTextBytes(size_t n = 3 * 1024 * 1024)
{
    Bytes out;
    const QDir dir(QStringLiteral("/usr/include"));
    for (const QString &name : dir.entryList({QStringLiteral("*.h")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        out.insert(out.end(), bytes.begin(), bytes.end());
        if (out.size() >= n)
            break;
    }
    if (out.size() < n / 2)
        return textBytes(n);
    out.resize(std::min(out.size(), n));
    return out;
}

// The named inputs every interoperability table runs over.
struct Sample
{
    std::string name;
    Bytes bytes;
};

inline std::vector<Sample> standardSamples()
{
    return {
        {"empty", {}},
        {"oneByte", {0x41}},
        {"repetitive", repetitiveBytes(300000)},
        {"random", randomBytes(200000)},
        {"text", textBytes(3 * 1024 * 1024)},
        {"realText", realTextBytes()},
    };
}

// An input that reads the bytes through a decoded window in 16 KiB chunks, as
// the content of an encrypted zip entry is read.
inline archive::WindowInput windowInputOver(const Bytes &bytes)
{
    auto raw = std::make_shared<archive::ByteInput>(archive::ByteSpan(bytes));
    auto source = std::make_shared<archive::ChunkDecryptingSource>(
        raw, [](std::span<archive::Byte>) {}, [] {});
    return archive::newWindowInput(source);
}

inline Bytes toBytes(const archive::ByteOutput &output)
{
    return Bytes(output.data(), output.data() + output.length());
}

} // namespace quorvel::codecs::test

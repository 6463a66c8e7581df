/*
 * Makes reproducible test inputs and runs them through codec peers: libzstd, command-line tools
 * and the project's own decoder. The generators depend only on size and seed and return exactly
 * the requested size. The peers take and return whole byte lists, but report failure differently:
 * an empty list, a flag, an exit code or an exception.
 */
#include "zstd_test_data.h"

#include "app/files/io/byte_input.h"
#include "app/files/io/byte_output.h"
#include "app/files/codecs/zstd/zstd_decoder.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QFile>

#include <random>
#include <zstd.h>

namespace quorvel::codecs::test {

ByteList textData(size_t size, uint32_t seed)
{
    static const char *words[] = {"keyword", "store",   "ranking", "the",   "of",       "app",       "search", "volume",
                                  "install", "rival",   "title",   "a",     "subtitle", "and",       "review", "score",
                                  "market",  "country", "daily",   "chart", "{\"id\":", "\"name\":", "}, ",    "\n"};
    // The output of mt19937 is fixed by the C++ standard, so a seed gives the same bytes on every
    // platform. One more or one fewer draw changes all the bytes after it, and with them the block
    // layouts that tests expect.
    std::mt19937 rng(seed);
    ByteList out;
    out.reserve(size);
    while (out.size() < size) {
        const char *w = words[rng() % (sizeof(words) / sizeof(words[0]))];
        // Each append checks the size, so the last word may be cut in the middle.
        for (const char *c = w; *c && out.size() < size; ++c)
            out.push_back(uint8_t(*c));
        if (out.size() < size)
            out.push_back(rng() % 7 == 0 ? uint8_t(',') : uint8_t(' '));
        if (rng() % 31 == 0 && out.size() < size)
            out.push_back(uint8_t('0' + rng() % 10));
    }
    return out;
}

ByteList randomData(size_t size, uint32_t seed)
{
    std::mt19937 rng(seed);
    ByteList out(size);
    for (auto &b : out)
        b = uint8_t(rng());
    return out;
}

ByteList runsData(size_t size, uint32_t seed)
{
    std::mt19937 rng(seed);
    ByteList out;
    out.reserve(size);
    while (out.size() < size) {
        const uint8_t v = uint8_t(rng() % 4);
        // Runs last 1 to 300 bytes, longer where two neighbours draw the same of the four values.
        const size_t n = 1 + rng() % 300;
        for (size_t i = 0; i < n && out.size() < size; ++i)
            out.push_back(v);
    }
    return out;
}

ByteList mixedData(size_t size, uint32_t seed)
{
    ByteList out;
    out.reserve(size);
    uint32_t s = seed;
    while (out.size() < size) {
        // Pieces are 20000 to 69999 bytes, the last one cut to fit. Seed 2 starts with 35838 bytes
        // of noise (2 * 7919 + 20000), then 43757 of text, then runs, as s goes up by one per
        // piece.
        const size_t piece = std::min<size_t>(size - out.size(), 20000 + (s * 7919) % 50000);
        ByteList part = (s % 3 == 0) ? textData(piece, s) : (s % 3 == 1 ? runsData(piece, s) : randomData(piece, s));
        out.insert(out.end(), part.begin(), part.end());
        ++s;
    }
    return out;
}

ByteList referenceCompress(const ByteList &data, int level, bool checksum, int windowLog)
{
    ZSTD_CCtx *cctx = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, level);
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, checksum ? 1 : 0);
    if (windowLog > 0)
        ZSTD_CCtx_setParameter(cctx, ZSTD_c_windowLog, windowLog);
    // compressBound is the worst case for one call, so incompressible data fits too.
    ByteList out(ZSTD_compressBound(data.size()));
    const size_t n = ZSTD_compress2(cctx, out.data(), out.size(), data.data(), data.size());
    ZSTD_freeCCtx(cctx);
    // On failure n is an error code, not a length, and must not reach resize. The context is
    // already freed on both paths.
    if (ZSTD_isError(n))
        return {};
    out.resize(n);
    return out;
}

ByteList referenceDecompress(const ByteList &frame, bool *ok)
{
    ZSTD_DCtx *dctx = ZSTD_createDCtx();
    // The library refuses windows above log 27 by default; this admits frames with larger ones.
    ZSTD_DCtx_setParameter(dctx, ZSTD_d_windowLogMax, 31);
    ByteList out;
    ByteList chunk(1 << 17);
    ZSTD_inBuffer in{frame.data(), frame.size(), 0};
    bool good = true;
    size_t hint = 1;
    for (;;) {
        ZSTD_outBuffer o{chunk.data(), chunk.size(), 0};
        hint = ZSTD_decompressStream(dctx, &o, &in);
        if (ZSTD_isError(hint)) {
            good = false;
            break;
        }
        out.insert(out.end(), chunk.begin(), chunk.begin() + long(o.pos));
        // A hint of 0 means a frame is complete and flushed. Input left over at that point is
        // another frame, so the loop goes on.
        if (hint == 0 && in.pos == in.size)
            break;
        if (o.pos == 0 && in.pos == in.size) { // truncated
            good = false;
            break;
        }
    }
    ZSTD_freeDCtx(dctx);
    // After an error the list still holds what was decoded before it; only the flag tells this
    // apart from a complete result.
    if (ok)
        *ok = good;
    return out;
}

ByteList runZstdTool(const std::vector<std::string> &args, const ByteList &input, int *exitCode)
{
    return runTool("zstd", args, input, exitCode);
}

ByteList runTool(const std::string &program, const std::vector<std::string> &args, const ByteList &input, int *exitCode)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("input.bin");
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(reinterpret_cast<const char *>(input.data()), qint64(input.size()));
    }
    QStringList list;
    for (const auto &a : args)
        list << QString::fromStdString(a);
    // The tool must accept -c for writing to standard output and -q for silence, and take the
    // input path last.
    list << "-c"
         << "-q" << path;
    QProcess p;
    p.start(QString::fromStdString(program), list);
    p.waitForFinished(120000);
    const QByteArray out = p.readAllStandardOutput();
    // -1 marks a crash, where the exit code itself means nothing.
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return ByteList(out.begin(), out.end());
}

ByteList ourDecode(const ByteList &frame)
{
    archive::ByteInput input(archive::ByteSpan(frame.data(), frame.size()));
    archive::ByteOutput output;
    runZstdDecoding(ZstdDecoderSettings{}, input, output);
    return output.toList();
}

} // namespace quorvel::codecs::test

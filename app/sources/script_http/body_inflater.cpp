/*
 * Feeds the pieces of one body through a zlib stream that lives as long as the object, so the body
 * may be split at any byte. Each call carries on from the state the last one left, which means
 * pieces must come in order and one object serves one body. The owner asks handles() first and
 * passes the pieces to inflate() after that.
 */
#include "app/sources/script_http/body_inflater.h"

#include <zlib.h>

namespace quorvel {

struct BodyInflater::Stream
{
    z_stream zlib{};
    bool ok = false;
    bool ended = false;
};

bool BodyInflater::handles(const QByteArray &contentEncoding)
{
    const QByteArray encoding = contentEncoding.trimmed().toLower();
    return encoding == "gzip" || encoding == "x-gzip" || encoding == "deflate";
}

BodyInflater::BodyInflater() : m_stream(std::make_unique<Stream>())
{
    // 15 + 32: a gzip or a zlib header, told apart by the stream itself.
    m_stream->ok = inflateInit2(&m_stream->zlib, 15 + 32) == Z_OK;
}

BodyInflater::~BodyInflater()
{
    if (m_stream->ok)
        inflateEnd(&m_stream->zlib);
}

bool BodyInflater::inflate(const QByteArray &piece, QByteArray &body, qsizetype limit)
{
    if (!m_stream->ok)
        return false;
    z_stream &zlib = m_stream->zlib;
    zlib.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece.data()));
    zlib.avail_in = uInt(piece.size());
    char out[64 * 1024];
    // The size is tested before each step, so the body can pass the limit by at most one 64 KiB
    // buffer. A full buffer (avail_out 0) keeps the loop going without new input, because zlib may
    // still hold output.
    while (!m_stream->ended && body.size() <= limit && (zlib.avail_in > 0 || zlib.avail_out == 0)) {
        zlib.next_out = reinterpret_cast<Bytef *>(out);
        zlib.avail_out = sizeof out;
        const int result = ::inflate(&zlib, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
            m_stream->ok = false;
            return false;
        }
        body.append(out, qsizetype(sizeof out - zlib.avail_out));
        m_stream->ended = result == Z_STREAM_END;
        if (result == Z_BUF_ERROR)
            break; // needs more input
    }
    return true;
}

} // namespace quorvel

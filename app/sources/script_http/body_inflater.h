#pragma once

#include <QByteArray>

#include <memory>

namespace quorvel {

// Inflates a gzip or deflate body piece by piece into a growing text, stopping
// a little past a limit, so a small body that would inflate to gigabytes never
// does. The network client's own decompression inflates each piece whole.
class BodyInflater
{
public:
    // Whether bodies with this Content-Encoding are inflated here.
    static bool handles(const QByteArray &contentEncoding);

    BodyInflater();
    ~BodyInflater();
    BodyInflater(const BodyInflater &) = delete;
    BodyInflater &operator=(const BodyInflater &) = delete;

    // Appends what `piece` inflates to to `body`; stops once `body` is over
    // `limit`. False when the data is not a valid stream.
    bool inflate(const QByteArray &piece, QByteArray &body, qsizetype limit);

private:
    struct Stream;
    std::unique_ptr<Stream> m_stream;
};

} // namespace quorvel

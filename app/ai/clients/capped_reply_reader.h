#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaObject>

class QNetworkReply;

namespace quorvel {

// The most of one reply read from a service, far above the largest answer asked for: a
// service sending more gets the "unreadable" error, and memory holds no more than this.
inline constexpr qsizetype maxAiReplyBytes = 16 * 1024 * 1024;

// Takes a reply's body as it arrives, with its length declared or in chunks, and aborts
// the reply once it would pass maxAiReplyBytes, so that no more than that is ever held.
// The reply must outlive the reader.
class CappedReplyReader
{
public:
    explicit CappedReplyReader(QNetworkReply *reply);
    ~CappedReplyReader();
    CappedReplyReader(const CappedReplyReader &) = delete;
    CappedReplyReader &operator=(const CappedReplyReader &) = delete;

    // Takes what is left once the reply has finished and stops listening.
    void finish();
    bool overflowed() const { return m_overflowed; }
    const QByteArray &bytes() const { return m_bytes; }

private:
    void limitBuffer();
    void take();
    void refuse();
    void disconnectAll();

    QNetworkReply *m_reply;
    QByteArray m_bytes;
    bool m_overflowed = false;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace quorvel

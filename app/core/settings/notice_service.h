#pragma once

#include <QObject>
#include <QString>

namespace quorvel {

enum class NoticeKind { plain, error, success };
enum class NoticeLength { shortTime, longTime };

// A message to the user outside a screen.
struct Notice
{
    NoticeKind kind = NoticeKind::plain;
    QString text;
    NoticeLength length = NoticeLength::shortTime;
    bool operator==(const Notice &) const = default;
};

// The one stream of notices to show: services and controllers post here, the root's
// notice host shows them. The signal is emitted at once; the host takes it queued, so a
// notice posted inside a handler shows in a later turn, in posting order. Without a
// listener a notice only leaves its diagnostics line. A failure is written to the
// diagnostics once, here, however many times it is shown.
class NoticeService : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void show(const Notice &notice);
    // A failure's own text, as a short error notice.
    void showError(const QString &text);

    // The posting steps by kind: long keeps the notice 10 s instead of 5 s.
    void postNotice(const QString &text, NoticeLength length, NoticeKind kind);
    void showNotice(const QString &text, bool longTime = false);
    void showSuccessNotice(const QString &text, bool longTime = false);
    void showErrorNotice(const QString &text, bool longTime = false);

signals:
    void noticeRequested(const quorvel::Notice &notice);
};

} // namespace quorvel

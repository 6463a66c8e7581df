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

// The one stream of notices to show: services and controllers post here, the shell
// shows them. Without a listener a notice only leaves its diagnostics line.
class NoticeService : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void show(const Notice &notice);
    // A failure's own text, as a short error notice.
    void showError(const QString &text);

signals:
    void noticeRequested(const quorvel::Notice &notice);
};

} // namespace quorvel

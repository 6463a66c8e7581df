/*
 * Funnels the posting helpers into show, which writes the diagnostics line and then emits the
 * signal.
 */
#include "app/core/settings/notice_service.h"

#include "platform/diagnostics/log.h"

#include <QMetaMethod>

namespace quorvel {

void NoticeService::show(const Notice &notice)
{
    // An error is logged with or without a listener. The other kinds are logged only when nothing
    // is connected, since their text would otherwise be lost. The else keeps an unheard error from
    // being logged twice.
    if (notice.kind == NoticeKind::error)
        logEvent("Notice", notice.text.toStdString());
    else if (!isSignalConnected(QMetaMethod::fromSignal(&NoticeService::noticeRequested)))
        logEvent("Notice", "not shown, nothing shows notices yet: " + notice.text.toStdString());
    emit noticeRequested(notice);
}

void NoticeService::postNotice(const QString &text, NoticeLength length, NoticeKind kind)
{
    show(Notice{kind, text, length});
}

void NoticeService::showNotice(const QString &text, bool longTime)
{
    postNotice(text, longTime ? NoticeLength::longTime : NoticeLength::shortTime, NoticeKind::plain);
}

void NoticeService::showSuccessNotice(const QString &text, bool longTime)
{
    postNotice(text, longTime ? NoticeLength::longTime : NoticeLength::shortTime, NoticeKind::success);
}

void NoticeService::showErrorNotice(const QString &text, bool longTime)
{
    postNotice(text, longTime ? NoticeLength::longTime : NoticeLength::shortTime, NoticeKind::error);
}

void NoticeService::showError(const QString &text)
{
    // Goes through show like the other helpers, so the error is logged there and needs no logging
    // here.
    show(Notice{NoticeKind::error, text, NoticeLength::shortTime});
}

} // namespace quorvel

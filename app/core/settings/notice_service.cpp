#include "app/core/settings/notice_service.h"

#include "platform/diagnostics/log.h"

namespace quorvel {

void NoticeService::show(const Notice &notice)
{
    if (notice.kind == NoticeKind::error)
        logEvent("Notice", notice.text.toStdString());
    emit noticeRequested(notice);
}

void NoticeService::showError(const QString &text)
{
    show(Notice{NoticeKind::error, text, NoticeLength::shortTime});
}

} // namespace quorvel

#include "app/ui/controls/notice_host.h"

#include "app/ui/controls/notice_bar.h"
#include "platform/diagnostics/log.h"

#include <QWidget>

namespace quorvel {

NoticeHost::NoticeHost(NoticeService *service, QWidget *root) : QObject(root), m_root(root)
{
    connect(service, &NoticeService::noticeRequested, this, &NoticeHost::display, Qt::QueuedConnection);
}

void NoticeHost::display(const Notice &notice)
{
    if (!m_root->isVisible()) {
        // Errors were written when posted; say once that this one was not shown.
        if (notice.kind != NoticeKind::error)
            logEvent("Notice", "not shown, the window is not up: " + notice.text.toStdString());
        return;
    }
    if (m_current)
        m_current->close();
    m_current = new NoticeBar(m_root, notice);
    m_current->show();
}

} // namespace quorvel

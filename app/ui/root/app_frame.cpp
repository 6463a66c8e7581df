/*
 * Keeps one page stretched over the frame and lets widgets below reach the notice service and the
 * first-run gate by climbing their parents. Both are borrowed pointers that may be null; the
 * accessors throw then rather than return a bad reference.
 */
#include "app/ui/root/app_frame.h"

#include "app/ui/controls/notice_bar.h"
#include "app/ui/controls/notice_host.h"
#include "app/ui/root/first_run_gate.h"

namespace quorvel {

AppFrame::AppFrame(NoticeService *notices, FirstRunGate *gate, QWidget *parent)
    : QWidget(parent)
    , m_notices(notices)
    , m_gate(gate)
{
    setObjectName(QStringLiteral("appFrame"));
    if (m_notices)
        m_host = new NoticeHost(m_notices, this);
}

NoticeService &AppFrame::noticeHub() const
{
    if (!m_notices)
        throw FrameNotReady("noticeHub: the root has not resolved the notice service for this frame");
    return *m_notices;
}

FirstRunGate &AppFrame::firstRunGate() const
{
    if (!m_gate)
        throw FrameNotReady("firstRunGate: the root has not resolved the first-run gate for this frame");
    return *m_gate;
}

void AppFrame::setPage(QWidget *page)
{
    // Setting the same page again must stop here, or the delete below would destroy the page about
    // to be shown.
    if (m_page == page)
        return;
    // m_page is a QPointer, so a page already destroyed elsewhere reads as null and is not deleted
    // twice.
    delete m_page;
    m_page = page;
    if (m_page) {
        m_page->setParent(this);
        m_page->setGeometry(rect());
        // Changing the parent hides a widget, so it has to be shown again.
        m_page->show();
    }
}

void AppFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_page)
        m_page->setGeometry(rect());
}

AppFrame *RouteScopeWrapper::wrap(QWidget *page, NoticeService *notices, FirstRunGate *gate)
{
    auto *frame = new AppFrame(notices, gate);
    frame->setPage(page);
    return frame;
}

AppFrame &appFrameOf(const QWidget *widget)
{
    // Starts at the widget itself, so a frame finds itself; a null widget goes straight to the
    // throw.
    for (const QWidget *at = widget; at; at = at->parentWidget()) {
        if (auto *frame = qobject_cast<const AppFrame *>(at))
            return *const_cast<AppFrame *>(frame);
    }
    throw FrameNotReady("appFrameOf: no app frame above this widget");
}

NoticeService &noticeHubOf(const QWidget *widget)
{
    return appFrameOf(widget).noticeHub();
}

FirstRunGate &firstRunGateOf(const QWidget *widget)
{
    return appFrameOf(widget).firstRunGate();
}

} // namespace quorvel

#pragma once
// Shows the notices of the notice service over the window of its root widget, one at a
// time: a new notice replaces the one on screen at once. Notices arrive queued, so one
// posted inside a handler shows after it, in order. While the root is not on screen a
// notice is dropped with a diagnostics line.
#include "app/core/settings/notice_service.h"

#include <QPointer>

class QWidget;

namespace quorvel {

class NoticeBar;

class NoticeHost : public QObject
{
    Q_OBJECT
public:
    NoticeHost(NoticeService *service, QWidget *root);

    // The notice on screen, or null.
    NoticeBar *current() const { return m_current; }

private:
    void display(const Notice &notice);

    QWidget *m_root;
    QPointer<NoticeBar> m_current;
};

} // namespace quorvel

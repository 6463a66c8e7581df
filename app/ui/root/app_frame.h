#pragma once
// What every page lies in: the notices of the notice service shown over it, and the
// first-run gate above it. RouteScopeWrapper builds the frame around a pushed page. The
// lookups walk up from a page to its frame; reading the hub or the gate where the root has
// not resolved them is a programming error, said clearly.
#include <QPointer>
#include <QWidget>

#include <stdexcept>

namespace quorvel {

class FirstRunGate;
class NoticeHost;
class NoticeService;

class FrameNotReady : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

class AppFrame : public QWidget
{
    Q_OBJECT
public:
    AppFrame(NoticeService *notices, FirstRunGate *gate, QWidget *parent = nullptr);

    NoticeService &noticeHub() const;
    FirstRunGate &firstRunGate() const;
    NoticeHost *noticeHost() const { return m_host; }

    // The page shown in the frame (the frame takes it; the one before is deleted).
    void setPage(QWidget *page);
    QWidget *page() const { return m_page; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    NoticeService *m_notices;
    FirstRunGate *m_gate;
    NoticeHost *m_host = nullptr;
    QPointer<QWidget> m_page;
};

// Builds the frame around a page pushed on the app's navigation.
class RouteScopeWrapper
{
public:
    static AppFrame *wrap(QWidget *page, NoticeService *notices, FirstRunGate *gate);
};

// The frame at or above the widget; throws FrameNotReady with none.
AppFrame &appFrameOf(const QWidget *widget);
NoticeService &noticeHubOf(const QWidget *widget);
FirstRunGate &firstRunGateOf(const QWidget *widget);

} // namespace quorvel

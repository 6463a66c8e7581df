#include "tests/app/ui/live_look/live_root.h"

#include "app/core/settings/notice_service.h"
#include "app/ui/core/animation.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/app_style.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/root/app_frame.h"
#include "app/ui/root/root_theme.h"
#include "app/ui/root/root_view.h"

#include <QApplication>
#include <QTest>

#include <algorithm>

namespace quorvel::test {

LiveRoot::LiveRoot(EThemeMode mode, bool glass)
    : m_clock(std::make_shared<ManualClock>(QDateTime::fromMSecsSinceEpoch(9'000'000)))
    , m_previous(setAppClock(m_clock))
    , m_mode(mode)
    , m_glass(glass)
{
    make(&m_mode, &m_glass);
}

LiveRoot::LiveRoot(ReactiveValue<EThemeMode> *mode, ReactiveValue<bool> *glass)
    : m_clock(std::make_shared<ManualClock>(QDateTime::fromMSecsSinceEpoch(9'000'000)))
    , m_previous(setAppClock(m_clock))
{
    make(mode, glass);
}

void LiveRoot::make(ReactiveValue<EThemeMode> *mode, ReactiveValue<bool> *glass)
{
    registerAppFonts(); // the app's own faces and style, as the app draws
    QApplication::setStyle(sharedAppStyle());
    m_modeInUse = mode;
    m_glassInUse = glass;
    m_notices = std::make_unique<NoticeService>();
    RootParts parts;
    parts.themeMode = mode;
    parts.glassLook = glass;
    parts.notices = m_notices.get();
    parts.makePage = [] {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("livePage"));
        return page;
    };
    m_root = std::make_unique<RootView>(parts);
}

LiveRoot::~LiveRoot()
{
    m_root.reset();
    setAppClock(m_previous);
}

bool LiveRoot::show(QSize size)
{
    m_root->resize(size);
    m_root->show();
    return QTest::qWaitForWindowExposed(m_root.get());
}

QWidget *LiveRoot::page() const
{
    return m_root->frame()->findChild<QWidget *>(QStringLiteral("livePage"));
}

void LiveRoot::choose(EThemeMode mode, bool glass)
{
    m_modeInUse->set(mode);
    m_glassInUse->set(glass);
}

void LiveRoot::pick(EThemeMode mode, bool glass)
{
    choose(mode, glass);
    finishSwitch();
}

void LiveRoot::finishSwitch()
{
    // Frame by frame: the pieces start their own 200 ms moves (a fill, a tint) on each new
    // palette, the last one when the switch lands; twice the switch's length ends them all.
    const qint64 frame = 20;
    for (qint64 done = 0; done < 2 * RootTheme::switchDuration.count(); done += frame)
        advance(frame);
}

void LiveRoot::advance(qint64 msecs)
{
    m_clock->advance(msecs);
    FrameTicker::instance().tick();
    QCoreApplication::processEvents();
}

Palette LiveRoot::palette() const
{
    return m_root->theme().target().palette;
}

QImage LiveRoot::shot() const
{
    // What waits on a drawn frame (a dialog takes the page behind it again) runs first:
    // the window is drawn until two frames in a row are the same.
    QImage last;
    for (int turn = 0; turn < 20; ++turn) {
        QCoreApplication::processEvents();
        QImage now = m_root->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (now == last)
            return now;
        last = std::move(now);
    }
    return last;
}

QRect LiveRoot::boxOf(const QWidget *widget) const
{
    return QRect(widget->mapTo(m_root.get(), QPoint(0, 0)), widget->size());
}

QStringList faultsOf(const LiveRoot &root, const QList<LiveText> &texts, const Palette &before)
{
    const QImage shot = root.shot();
    const Palette now = root.palette();
    QStringList faults;
    for (const LiveText &text : texts) {
        const QByteArray name = text.widget->objectName().isEmpty() ? QByteArray(text.widget->metaObject()->className())
                                                                    : text.widget->objectName().toUtf8();
        const QRect whole = root.boxOf(text.widget);
        const QRect box = text.area.isEmpty() ? whole : text.area.translated(whole.topLeft());
        faults += unreadableTexts(shot, {TextBox{name.constData(), box, text.size}}, now, &before);
        // The darkest (or lightest) pixel of a text is its ink as given, whatever the ground.
        const QRgb ink = readInk(shot, box).ink;
        const QRgb wanted = now.rgba(text.ink);
        const int off = std::max({std::abs(qRed(ink) - qRed(wanted)), std::abs(qGreen(ink) - qGreen(wanted)),
                                  std::abs(qBlue(ink) - qBlue(wanted))});
        if (off > 12)
            faults << QStringLiteral("%1: ink #%2, not its role's #%3")
                          .arg(QString::fromUtf8(name))
                          .arg(ink & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                          .arg(wanted & 0xFFFFFF, 6, 16, QLatin1Char('0'));
    }
    return faults;
}

} // namespace quorvel::test

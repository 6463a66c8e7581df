#pragma once

// A themed window with a page under the language provider, a home's services held at the
// provider as the app's root holds them; the layers over the window stand outside. It
// keeps every notice the services asked for.

#include "app/core/settings/notice_service.h"
#include "app/ui/core/overlay.h"
#include "app/ui/core/service_lookups.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/settings_opener.h"

#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/settings/settings_home.h"

#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <vector>

namespace quorvel::test {

struct SettingsPageWindow
{
    // HOME holds the services: a SettingsHome, or another home with sharedContainer().
    template <typename Home>
    explicit SettingsPageWindow(Home &home, QSize size = QSize(1200, 820)) : window(true, false)
    {
        auto *provider = new texts::TranslationProvider(window.widget());
        ServiceScope::install(provider, home.sharedContainer());
        provider->setContentBuilder([this](const texts::Translations &) { return page = new QWidget; });
        auto *layout = new QVBoxLayout(window.widget());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(provider);
        window.show(size);
        if (auto *noticeService = home.sharedContainer()->template find<NoticeService>())
            QObject::connect(noticeService, &NoticeService::noticeRequested,
                             [this](const Notice &notice) { notices.push_back(notice); });
    }
    template <typename W>
    W *shownIn(QWidget *root, const QString &name)
    {
        for (W *widget : root->findChildren<W *>(name))
            if (widget->isVisible())
                return widget;
        return nullptr;
    }
    void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
    // A press of the window where the control is shown; false when something else is
    // drawn there.
    bool pressAt(QWidget *control)
    {
        QWidget *top = window.widget();
        const QPoint at = control->mapTo(top, control->rect().center());
        QWidget *hit = top->childAt(at);
        if (!hit || (hit != control && !control->isAncestorOf(hit)))
            return false;
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, at);
        return true;
    }

    ThemedWindow window;
    QPointer<QWidget> page;
    std::vector<Notice> notices;
};

} // namespace quorvel::test

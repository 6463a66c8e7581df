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
    explicit SettingsPageWindow(SettingsHome &home, QSize size = QSize(1200, 820)) : window(true, false)
    {
        auto *provider = new texts::TranslationProvider(window.widget());
        ServiceScope::install(provider, home.sharedContainer());
        provider->setContentBuilder([this](const texts::Translations &) { return page = new QWidget; });
        auto *layout = new QVBoxLayout(window.widget());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(provider);
        window.show(size);
        QObject::connect(&home.container().resolve<NoticeService>(), &NoticeService::noticeRequested,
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

    ThemedWindow window;
    QPointer<QWidget> page;
    std::vector<Notice> notices;
};

} // namespace quorvel::test

// "Show again" over a real preferences file: both first-run flags written false; a write
// that fails shows its text once, and the flag after it keeps its stored value.
#include "app/core/prefs/preference_store.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/settings/notice_service.h"
#include "app/ui/settings/development_actions.h"
#include "app/ui/settings/settings_page_use_cases.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Runs the external jq tool on the file and waits up to 30 seconds for it. With -c an array comes
// back on one line without spaces, and trimming drops the final newline, so a result compares
// directly with text such as [false,false,264].
QString jq(const QString &file, const QString &filter)
{
    QProcess process;
    process.start(QStringLiteral("jq"), {QStringLiteral("-c"), filter, file});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

struct PreferencesHome
{
    PreferencesHome()
    {
        path = dir.filePath(QStringLiteral("preferences.json"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        // Both flags start true, so a later false can only come from a write. The sidebar width is
        // a bystander that must still read 264 afterwards.
        file.write(R"({"onboardingIntro": {"type": "bool", "value": true},
                       "onboardingGuide": {"type": "bool", "value": true},
                       "sidebarWidth": {"type": "real", "value": 264}})");
        // Closing flushes QFile's buffer; the store loads the same path next and could otherwise
        // read an incomplete file.
        file.close();
        store = std::make_shared<PreferenceStore>(PreferenceStore::load(path));
        access = std::make_shared<PreferencesAccess>(store);
        QObject::connect(&notices, &NoticeService::noticeRequested,
                         [this](const Notice &notice) { shown.push_back(notice); });
    }
    // Reads from disk on each call, bypassing the store, so two calls can be compared around an
    // action.
    QByteArray bytes() const
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    QTemporaryDir dir;
    QString path;
    std::shared_ptr<PreferenceStore> store;
    std::shared_ptr<PreferencesAccess> access;
    NoticeService notices;
    std::vector<Notice> shown;
};

TEST(ShowOnboardingAgain, WritesBothFirstRunFlagsFalse)
{
    PreferencesHome home;
    EXPECT_TRUE(showOnboardingAgain(WritePagePreferenceUseCase{*home.access}, &home.notices));
    EXPECT_EQ(jq(home.path, QStringLiteral("[.onboardingIntro.value, .onboardingGuide.value, .sidebarWidth.value]"))
                  .toStdString(),
              "[false,false,264]")
        << home.bytes().toStdString();
    EXPECT_TRUE(home.shown.empty());
}

TEST(ShowOnboardingAgain, AFailedWriteShowsItsTextAndWritesNothingAfterIt)
{
    PreferencesHome home;
    const QByteArray before = home.bytes();
    int writes = 0;
    // The replacement writer counts calls and reports failure by returning a text, without
    // touching the disk.
    home.store->setWriter([&writes](const QString &, const QByteArray &) -> std::optional<QString> {
        ++writes;
        return QStringLiteral("The disk is full");
    });
    EXPECT_FALSE(showOnboardingAgain(WritePagePreferenceUseCase{*home.access}, &home.notices));
    // Trying both flags would have counted 2.
    EXPECT_EQ(writes, 1) << "no write after the failed one";
    // Stops the test here on an empty list, since front() below needs an element.
    ASSERT_EQ(home.shown.size(), 1u);
    EXPECT_EQ(home.shown.front().kind, NoticeKind::error);
    EXPECT_TRUE(home.shown.front().text.contains(QStringLiteral("The disk is full")))
        << home.shown.front().text.toStdString();
    EXPECT_EQ(home.bytes(), before);
    // The values in memory must match the untouched file, including the flag whose write failed.
    EXPECT_EQ(home.access->boolValue(onboardingIntroKey), std::optional<bool>(true));
    EXPECT_EQ(home.access->boolValue(onboardingGuideKey), std::optional<bool>(true));
}

} // namespace

// The settings page over a settings file that cannot be written: a pick shows one error
// notice with the write's own text, the row goes back to what is stored, and the file and
// its folder are left as they were.
#include "app/core/controllers/settings_controller.h"
#include "app/ui/settings_page/settings_frame.h"
#include "app/ui/settings_page/settings_row.h"
#include "app/ui/shell/settings_opener.h"

#include "tests/app/ui/settings/settings_page_window.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Makes a file read-only while it lives: the owner's write bit off, and, for root (whom
// the bits do not stop), the file made immutable.
class ReadOnlyFile
{
public:
    explicit ReadOnlyFile(QString path) : m_path(std::move(path))
    {
        m_permissions = QFile::permissions(m_path);
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        if (::geteuid() == 0)
            m_immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), m_path}) == 0;
    }
    ~ReadOnlyFile()
    {
        if (m_immutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
        QFile::setPermissions(m_path, m_permissions);
    }
    // Whether a write to it fails now.
    bool holds() const { return ::geteuid() != 0 || m_immutable; }

private:
    QString m_path;
    QFile::Permissions m_permissions;
    bool m_immutable = false;
};

QByteArray sha256Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

QStringList errorTexts(const std::vector<Notice> &notices)
{
    QStringList texts;
    for (const Notice &notice : notices)
        if (notice.kind == NoticeKind::error)
            texts.append(notice.text);
    return texts;
}

} // namespace

TEST(ReadOnlySettings, APickShowsOneErrorAndTheRowsAndFileStayAsStored)
{
    SettingsHome home;
    ASSERT_TRUE(home.isReady());
    SettingsPageWindow shown(home);
    SettingsPageLayer *layer = openSettingsAt(shown.page, ESettingsSection::keywords);
    ASSERT_NE(layer, nullptr);
    SettingsFrame *frame = layer->frame();
    const QString file = home.settingsFile();
    const QString stored = home.jq(".verdictBars.topRank");
    ASSERT_EQ(stored, "10");
    const QByteArray before = sha256Of(file);
    const QStringList folderBefore = QDir(home.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    ReadOnlyFile readOnly(file);
    ASSERT_TRUE(readOnly.holds()) << "chattr could not make the file immutable";

    struct Pick
    {
        const char *box;
        QVariant value;
        QVariant shownAfter; // what the row shows again: the stored value
    };
    const Pick picks[] = {
        {"topRankBox", 20, 10}, {"holdRankBox", 5, 3}, {"topRankBox", 20, 10}, // the same pick again fails again, once
    };
    int expectedErrors = 0;
    for (const Pick &pick : picks) {
        SCOPED_TRACE(pick.box);
        ASSERT_TRUE(spinUntil([&] { return !frame->rebuildPending(); }));
        auto *box = shown.shownIn<SettingsRow>(frame, pick.box);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->pick(pick.value));
        ++expectedErrors;
        ASSERT_TRUE(spinUntil([&] { return errorTexts(shown.notices).size() >= expectedErrors; }));
        // The write has ended and failed: the row reads the record in force again.
        ASSERT_TRUE(spinUntil([&] {
            auto *again = shown.shownIn<SettingsRow>(frame, pick.box);
            return !frame->rebuildPending() && again && again->value() == pick.shownAfter;
        }));
        EXPECT_EQ(home.container().resolve<SettingsController>().settings().value().verdictBars.topRank, 10);
    }
    // One notice per failed pick, each with the write's own text.
    const QStringList errors = errorTexts(shown.notices);
    ASSERT_EQ(errors.size(), expectedErrors) << errors.join(" | ").toStdString();
    for (const QString &text : errors)
        EXPECT_FALSE(text.trimmed().isEmpty());
    EXPECT_TRUE(errors.first().contains(QStringLiteral("settings.json")) ||
                errors.first().contains(QStringLiteral("not permitted")) ||
                errors.first().contains(QStringLiteral("not writable")))
        << errors.first().toStdString();
    // Nothing half-written: the same bytes, and no file of a write left beside it.
    EXPECT_EQ(sha256Of(file), before);
    EXPECT_EQ(home.jq(".verdictBars.topRank"), stored);
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), folderBefore);
}

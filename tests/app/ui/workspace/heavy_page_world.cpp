/*
 * Builds two accounts of the same keyword page that can be compared with ==. One is read from the
 * live workspace and its widgets, the other from the JSON a Python script answers after reading
 * the probe's output. A test opens the page, calls settle after a change, then sets productRows
 * beside scriptRows. Both sides must spell their strings alike, so a change to a prefix or
 * separator in one has to be made in the other.
 */
#include "tests/app/ui/workspace/heavy_page_world.h"

#include "app/core/db/apps_repository.h"
#include "app/ui/keywords/hidden_keywords_list.h"
#include "app/ui/keywords/keyword_table_view.h"
#include "tests/support/await_task.h"
#include "app/core/development/heavy_user_seed.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvel::test {

HeavyPageWorld::HeavyPageWorld() : HeavyPageWorld(QStringLiteral(HEAVY_USER_FILE)) {}

HeavyPageWorld::HeavyPageWorld(const QString &seededFile) : PageWorld(seededFile, true) {}

bool HeavyPageWorld::open(QSize size)
{
    const std::optional<TrackedApp> app =
        awaitTask(w.container->resolve<AppsRepository>().findAppById(seed::seededAppId(0)));
    if (!app || !PageWorld::open(*app, size))
        return false;
    return spinUntil([&] { return keywords()->layoutShown() == KeywordsPage::Layout::full && keywords()->table(); },
                     std::chrono::seconds(60));
}

// The order matters: queued changes are delivered first, so that the recompute sees them. Deferred
// deletes are sent by name because processEvents leaves them waiting when no event loop is
// running, and replaced widgets would linger. Several rounds run since handling one event may post
// another.
void HeavyPageWorld::settle()
{
    QCoreApplication::sendPostedEvents();
    controller->keywords().recomputeNow();
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Runs the probe on the first call and then hands back the same path, so later changes to the
// database do not appear in it.
QString HeavyPageWorld::probeFile()
{
    if (!m_probe.isEmpty())
        return m_probe;
    // The probe reads the file under QUORVEL_HOME, which the world's home set.
    QProcess probe;
    const QString out = w.home.filePath(QStringLiteral("probe.json"));
    probe.setStandardOutputFile(out);
    probe.start(QStringLiteral(KEYWORD_TABLE_PROBE),
                {QStringLiteral("--app"), seed::seededAppId(0), QStringLiteral("--today"),
                 seed::HeavyUserSizes().lastDay.toString(Qt::ISODate)});
    EXPECT_TRUE(probe.waitForFinished(120000));
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    m_probe = out;
    return m_probe;
}

QJsonArray HeavyPageWorld::workOut(const QJsonArray &cases)
{
    const QString casesFile = w.home.filePath(QStringLiteral("cases.json"));
    QFile file(casesFile);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(cases).toJson());
    // Closing flushes the buffered cases to disk before the script opens the file.
    file.close();
    QProcess script;
    // One run answers all the cases. Output that is not a JSON array comes back as an empty array.
    script.start(QStringLiteral("python3"), {QStringLiteral(WORKSPACE_ROWS_SCRIPT), probeFile(), casesFile});
    EXPECT_TRUE(script.waitForFinished(120000));
    EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(script.readAllStandardOutput()).array();
}

ShownRows HeavyPageWorld::productRows() const
{
    ShownRows rows;
    const KeywordWorkspace &workspace = controller->keywords();
    for (const KeywordRow &row : workspace.shownRows())
        rows.shown << row.keyword.uid;
    for (const KeywordGroup &group : workspace.groups()) {
        QStringList uids;
        for (const KeywordRow &row : group.rows)
            uids << row.keyword.uid;
        // A group "chess" with rows u1 and u2 reads "chess: u1 u2".
        rows.groups << group.phrase + QStringLiteral(": ") + uids.join(u' ');
    }
    if (KeywordTableView *table = keywords()->table()) {
        QList<KeywordTableLine *> lines;
        for (KeywordTableLine *line : table->lines())
            if (line->isVisibleTo(table)) // the body hides the lines it has no entry for
                lines << line;
        // Sorted by position so the keys run from the top down, whatever order the table keeps its
        // lines in.
        std::sort(lines.begin(), lines.end(), [](KeywordTableLine *a, KeywordTableLine *b) { return a->y() < b->y(); });
        for (KeywordTableLine *line : lines) {
            const KeywordTableEntry &entry = line->entry();
            // Only a group's own line gets the group key. A member also has a group but is named
            // by its row, so an entry reaching the second branch must have a row.
            rows.lines << (entry.group && !entry.member ? QStringLiteral("group:") + entry.group->phrase
                                                        : QStringLiteral("row:") + entry.row->keyword.uid);
        }
    } else if (auto *hidden = keywords()->findChild<HiddenKeywordsList *>()) {
        rows.lines = hidden->rowKeys();
        for (QString &key : rows.lines)
            key.prepend(QStringLiteral("row:"));
    }
    return rows;
}

// The script lists every line while the page is compared only on those in view, hence the cut:
// with linesInView 18, 500 lines give the first 18 and 3 lines give all 3. A key absent from the
// answer leaves its list empty.
ShownRows HeavyPageWorld::scriptRows(const QJsonObject &answer, int linesInView)
{
    ShownRows rows;
    for (const QJsonValue &uid : answer.value(QStringLiteral("shown")).toArray())
        rows.shown << uid.toString();
    for (const QJsonValue &group : answer.value(QStringLiteral("groups")).toArray()) {
        QStringList uids;
        for (const QJsonValue &uid : group.toObject().value(QStringLiteral("rows")).toArray())
            uids << uid.toString();
        rows.groups << group.toObject().value(QStringLiteral("phrase")).toString() + QStringLiteral(": ") +
                uids.join(u' ');
    }
    const QJsonArray lines = answer.value(QStringLiteral("lines")).toArray();
    for (qsizetype i = 0; i < lines.size() && i < linesInView; ++i)
        rows.lines << lines[i].toString();
    return rows;
}

} // namespace quorvel::test

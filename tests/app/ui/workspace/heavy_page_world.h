#pragma once
// The heavy user's app opened on its workspace page offscreen, over a copy of the file the
// fixture wrote once: the real services, the page in a 1280 × 800 window, the notices it
// posts; and what the page shows (rows, groups, the lines in view) beside what the rows
// script works out from keyword_table_probe's rows of the same file.
#include "tests/app/ui/workspace/page_world.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>

namespace quorvel::test {

// What a keyword page shows, in the script's terms.
struct ShownRows
{
    QStringList shown; // row uids
    QStringList groups; // "phrase: uid uid …" per group
    QStringList lines; // "row:UID" or "group:PHRASE", the lines in view from the top
    bool operator==(const ShownRows &) const = default;
};

struct HeavyPageWorld : PageWorld
{
    HeavyPageWorld();
    // Over a copy of another file the seed wrote (its first app, its last day).
    explicit HeavyPageWorld(const QString &seededFile);

    // Opens the heavy user's first app on its page; false when it never shows its rows.
    bool open(QSize size = QSize(1280, 800));
    static void click(QWidget *widget) { clickCentre(widget); }
    // Lets queued changes reach the rows and the page rebuild its table.
    void settle();

    // keyword_table_probe over this home's file, once; the rows script over the cases.
    QString probeFile();
    QJsonArray workOut(const QJsonArray &cases);

    ShownRows productRows() const;
    // The script's answer cut to the lines the page has in view.
    static ShownRows scriptRows(const QJsonObject &answer, int linesInView);

private:
    QString m_probe;
};

} // namespace quorvel::test

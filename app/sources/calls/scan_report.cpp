/*
 * Words what each source did during a scan as one line, by subtracting an earlier snapshot of the
 * running call tallies from a later one. The caller must take the earlier snapshot before the work
 * starts; writeScanReport takes the later one itself. kindsLine words a single source, and
 * scanReportLine joins the head, the sources and the wait.
 */
#include "app/sources/calls/scan_report.h"

#include "app/core/tasks/duration_text.h"

#include <QDebug>

namespace quorvel {

namespace {

using std::chrono::microseconds;

QString kindsLine(const SourceKindTallies &now, const SourceKindTallies *before)
{
    QStringList parts;
    // This list sets the order of the kinds in the line, and a kind left out of it is not
    // reported.
    for (DataKind kind : {DataKind::findApps, DataKind::cards, DataKind::results, DataKind::chart, DataKind::hints,
                          DataKind::listing}) {
        const auto current = now.find(kind);
        if (current == now.end())
            continue;
        // A kind or source missing from the earlier snapshot is measured from a default tally.
        SourceCallTally start;
        if (before) {
            if (const auto it = before->find(kind); it != before->end())
                start = it->second;
        }
        const SourceCallTally &tally = current->second;
        // With 12 calls before and 15 now the line shows 3. Equal counts, or lower ones after a
        // reset, drop the kind.
        if (tally.calls <= start.calls)
            continue;
        QString part = enumName(kind) + QLatin1Char(' ') + QString::number(tally.calls - start.calls) +
            QStringLiteral(" (pauses ") + formatDuration(tally.pauseTotal - start.pauseTotal) +
            QStringLiteral(", answers ") + formatDuration(tally.answerTotal - start.answerTotal);
        if (tally.refused > start.refused)
            part += QStringLiteral(", refused ") + QString::number(tally.refused - start.refused);
        parts << part + QLatin1Char(')');
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace

QString scanReportLine(const QString &label, microseconds elapsed, const SourceCallTallies &before,
                       const SourceCallTallies &now, int phrases, microseconds waited)
{
    QStringList parts;
    QString head = label + QStringLiteral(": ") + QString::number(phrases) + QStringLiteral(" phrases in ") +
        formatDuration(elapsed);
    // The check also keeps the division away from zero phrases.
    if (phrases >= 1)
        head += QStringLiteral(" (") + formatDuration(elapsed / phrases) + QStringLiteral(" each)");
    parts << head;
    for (const auto &[sourceId, kinds] : now) {
        const auto start = before.find(sourceId);
        const QString line = kindsLine(kinds, start == before.end() ? nullptr : &start->second);
        if (!line.isEmpty())
            parts << sourceId + QStringLiteral(": ") + line;
    }
    if (waited > microseconds(0))
        parts << QStringLiteral("waited after refusals ") + formatDuration(waited);
    return parts.join(QStringLiteral(" · "));
}

void writeScanReport(const QString &label, microseconds elapsed, const SourceCallTallies &before, int phrases,
                     microseconds waited)
{
    qDebug().noquote() << scanReportLine(label, elapsed, before, sourceCallTallies(), phrases, waited);
}

} // namespace quorvel

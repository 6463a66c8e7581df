/*
 * Lengthens the cut of all names together until the labels differ or the longest cut is reached,
 * then numbers those that are still alike.
 */
#include "app/keywords/numbers/source_labels.h"

#include <QHash>
#include <QSet>

namespace quorvel {

namespace {

constexpr int longestCut = 3;

QStringList cutNames(const QStringList &names, int length)
{
    QStringList cut;
    cut.reserve(names.size());
    for (const QString &name : names)
        cut.append(name.left(length));
    return cut;
}

bool allDifferent(const QStringList &labels)
{
    return QSet<QString>(labels.begin(), labels.end()).size() == labels.size();
}

} // namespace

QStringList shortSourceLabels(const QStringList &names)
{
    QStringList trimmed;
    trimmed.reserve(names.size());
    for (const QString &name : names) {
        const QString text = name.trimmed();
        trimmed.append(text.isEmpty() ? QStringLiteral("?") : text);
    }

    int length = 1;
    QStringList labels = cutNames(trimmed, length);
    while (!allDifferent(labels) && length < longestCut)
        labels = cutNames(trimmed, ++length);

    // Labels are counted after the upper-casing because it can make them alike: "a" and "A" pass
    // the test above as different, then end as A1 and A2.
    QHash<QString, int> counts;
    for (QString &label : labels) {
        label[0] = label[0].toUpper();
        ++counts[label];
    }
    QHash<QString, int> running;
    for (QString &label : labels) {
        if (counts.value(label) > 1)
            label += QString::number(++running[label]);
    }
    return labels;
}

} // namespace quorvel

/*
 * Tells whether a host is a public suffix from three rule sets, which are read from the system's
 * list on the first call and kept until the program ends.
 */
#include "app/sources/modules/public_suffixes.h"

#include <QFile>
#include <QSet>

namespace quorvel {

namespace {

struct SuffixRules
{
    QSet<QString> exact;
    QSet<QString> wildcardBases; // "*.ck" is kept as "ck"
    QSet<QString> exceptions; // "!www.ck" is kept as "www.ck"
};

SuffixRules loadRules()
{
    SuffixRules rules;
    QFile file(QStringLiteral("/usr/share/publicsuffix/public_suffix_list.dat"));
    if (!file.open(QIODevice::ReadOnly))
        return rules;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed().toLower();
        if (line.isEmpty() || line.startsWith(QLatin1String("//")))
            continue;
        if (line.startsWith(QLatin1String("*.")))
            rules.wildcardBases.insert(line.mid(2));
        else if (line.startsWith(QLatin1Char('!')))
            rules.exceptions.insert(line.mid(1));
        else
            rules.exact.insert(line);
    }
    return rules;
}

} // namespace

bool isPublicSuffix(const QString &raw)
{
    static const SuffixRules rules = loadRules();
    const QString host = raw.toLower();
    if (!host.contains(QLatin1Char('.')) || rules.exact.contains(host))
        return true;
    if (rules.exceptions.contains(host))
        return false;
    // A wildcard stands for exactly one label, so only the first is cut: under "*.ck", "foo.ck"
    // leaves "ck" and matches, "a.foo.ck" leaves "foo.ck" and does not.
    const qsizetype dot = host.indexOf(QLatin1Char('.'));
    return rules.wildcardBases.contains(host.mid(dot + 1));
}

} // namespace quorvel

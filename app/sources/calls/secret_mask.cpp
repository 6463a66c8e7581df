#include "app/sources/calls/secret_mask.h"

#include <QUrl>

#include <algorithm>

namespace quorvel {

namespace {

// Percent-encoding that keeps the given characters besides letters and digits.
QString encoded(const QString &text, const QByteArray &keep)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, keep));
}

} // namespace

QStringList secretForms(const QStringList &secrets)
{
    QStringList forms;
    for (const QString &secret : secrets) {
        if (secret.size() < 4)
            continue;
        forms << secret;
        // As a URI component in scripts ("-_.!~*'()" kept), as strict RFC 3986
        // ("-_.~" kept, and "/" as paths keep it), and as a form value (space as "+").
        forms << encoded(secret, "!*'()") << encoded(secret, QByteArray()) << encoded(secret, "/")
              << encoded(secret, " ").replace(QLatin1Char(' '), QLatin1Char('+'));
    }
    forms.removeDuplicates();
    std::stable_sort(forms.begin(), forms.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
    return forms;
}

QString maskSecrets(const QString &text, const QStringList &secrets)
{
    QString masked = text;
    for (const QString &form : secretForms(secrets))
        masked.replace(form, QStringLiteral("\u2022\u2022\u2022"));
    return masked;
}

} // namespace quorvel

#pragma once

#include <QString>
#include <QStringList>

namespace quorvel {

// Replaces every secret of 4 or more characters, and the forms it takes in a
// web address (percent-encoded, and with "+" for spaces), by "•••".
// Longer forms go first so a secret inside another is not half-masked.
QString maskSecrets(const QString &text, const QStringList &secrets);

// The texts maskSecrets replaces for these secrets, longest first.
QStringList secretForms(const QStringList &secrets);

} // namespace quorvel

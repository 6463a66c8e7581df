#pragma once

#include <QStringList>

namespace quorvel {

// Short labels for the number columns of all sources together, in their order: each
// name cut to as few first characters (1 to 3) as keep the labels apart, the first
// one in upper case; labels still alike get a running number (Ab1, Ab2).
QStringList shortSourceLabels(const QStringList &names);

} // namespace quorvel

#pragma once

#include <QString>

#include <ostream>

// Failing checks print a QString as its text in quotes rather than as a list of its
// characters. QString lives in the global namespace (or Qt's own), so GoogleTest finds
// this printer there by argument-dependent lookup; one inline definition serves every
// test that includes it.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

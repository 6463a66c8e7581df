#pragma once

#include <QString>

namespace quorvel {

// The name under which formulas read a number source: lower case, runs of other
// characters as "_", never empty, never starting with a digit ("My Source 2"
// gives "my_source_2", "2nd" "s_2nd", "!!!" "source").
QString sourceVariableName(const QString &name);

} // namespace quorvel

#pragma once

#include <QString>
#include <QtGlobal>

namespace quorvel {

// An XLSX sheet would hold more rows than a workbook opens.
struct TooManyRowsFailure
{
    qint64 rowCount = 0;
};

// The current language's message for it, naming the rows the sheet would have.
QString tooManyRowsText(const TooManyRowsFailure &failure);

} // namespace quorvel

#pragma once
// Asks for one whole number inside bounds: the field takes only digits, as many as the
// greatest value has; confirm (and Enter) works only while the number is inside the bounds.
#include <qcoro/qcorotask.h>

#include <QString>

#include <optional>

class QWidget;

namespace quorvel {

class DialogLayer;

struct WholeNumberRequest
{
    QString title;
    QString text; // the explanation over the field
    std::optional<int> current;
    int least = 0;
    int most = 100;
};

// The field's text read as a whole number (spaces around it dropped) when it is inside
// the bounds, else none.
std::optional<int> validWholeNumber(const QString &fieldText, int least, int most);

// The dialog and its layer over the context's window, not yet shown.
DialogLayer *buildWholeNumberDialog(QWidget *context, const WholeNumberRequest &request);

// Opens the dialog; the confirmed number, or none when it was cancelled.
QCoro::Task<std::optional<int>> askWholeNumber(QWidget *context, WholeNumberRequest request);

} // namespace quorvel

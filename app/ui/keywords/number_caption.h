#pragma once
// Where a number comes from, named right after it: small and muted, shown as typed.
#include "app/ui/keywords/line_label.h"

namespace quorvel {

class NumberCaption : public LineLabel
{
    Q_OBJECT
public:
    explicit NumberCaption(const QString &text, QWidget *parent = nullptr);
};

} // namespace quorvel

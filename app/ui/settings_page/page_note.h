#pragma once

// A note on a page: secondary text padded 18 at the sides and 16 above and below.

#include "app/ui/core/wrapped_label.h"

namespace quorvel {

class PageNote : public WrappedLabel
{
    Q_OBJECT

public:
    explicit PageNote(const QString &text, QWidget *parent = nullptr);
};

} // namespace quorvel

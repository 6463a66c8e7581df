#pragma once
// The search line of the market dialogs: a text field with a search icon of 18 px before
// the text and a hint while it is empty.
#include "app/ui/glass/text_field.h"

namespace quorvel {

class MarketSearchField : public TextField
{
    Q_OBJECT
public:
    explicit MarketSearchField(const QString &hint, QWidget *parent = nullptr);

    QRectF iconRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quorvel

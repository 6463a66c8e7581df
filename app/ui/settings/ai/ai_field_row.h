#pragma once

#include <QWidget>

namespace quorvel {

// A labelled line of an editor: the label in a column of its own, the field filling
// the rest, 10 of space under it.
class AiFieldRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int labelWidth = 132;
    AiFieldRow(const QString &label, QWidget *field, QWidget *parent = nullptr);
};

} // namespace quorvel

#pragma once
// The line that says a variant repeats the listing now (no number) or another variant
// (its number): two bars and the goal's label with the wording.
#include <QWidget>

#include <optional>

class QLabel;

namespace quorvel {

class SameVariantLine : public QWidget
{
    Q_OBJECT
public:
    SameVariantLine(const QString &goalLabel, std::optional<int> sameAs, QWidget *parent = nullptr);

    QLabel *text() const { return m_text; }

private:
    QLabel *m_text;
};

} // namespace quorvel

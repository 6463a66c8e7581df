#pragma once

// The heading of a row: the title with an optional control 8 after it, and under it, 3
// apart, an optional mark and description.

#include <QColor>
#include <QWidget>

#include <optional>

namespace quorvel {

class PieceLabel;

struct SectionHeadingOptions
{
    QString description; // empty: none
    QWidget *control = nullptr;
    std::optional<QColor> descriptionColour; // none: the secondary text colour
    QWidget *mark = nullptr;
};

class SectionHeading : public QWidget
{
    Q_OBJECT

public:
    using Options = SectionHeadingOptions;

    explicit SectionHeading(const QString &title, Options options = {}, QWidget *parent = nullptr);

    PieceLabel *titleLabel() const { return m_title; }
    // Null without a description.
    PieceLabel *descriptionLabel() const { return m_description; }

private:
    PieceLabel *m_title;
    PieceLabel *m_description = nullptr;
};

} // namespace quorvel

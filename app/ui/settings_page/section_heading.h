#pragma once

// The heading of a row: the title with an optional control 8 after it, and under it, 3
// apart, an optional mark and description.

#include <QColor>
#include <QWidget>

#include <optional>

namespace quorvel {

class WrappedLabel;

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

    WrappedLabel *titleLabel() const { return m_title; }
    // Null without a description.
    WrappedLabel *descriptionLabel() const { return m_description; }

private:
    WrappedLabel *m_title;
    WrappedLabel *m_description = nullptr;
};

} // namespace quorvel

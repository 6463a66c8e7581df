#pragma once

// A wrapped text of the settings pieces: rich text in the app's font, a colour taken by
// role from the theme in force (followed when the theme changes) and a line height.

#include "app/ui/core/palette.h"

#include <QLabel>

#include <optional>

namespace quorvel {

class WrappedLabel : public QLabel
{
    Q_OBJECT

public:
    WrappedLabel(double pixels, int weight, PaletteRole role, double lineHeight = 1, QWidget *parent = nullptr);

    // The text as rich text; plain text must come escaped.
    void setRichText(const QString &html);
    // A colour of the caller's instead of the role's.
    void setFixedColour(std::optional<QColor> colour);
    QColor textColour() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void takeColour();

    PaletteRole m_role;
    std::optional<QColor> m_fixed;
    double m_lineHeight;
    bool m_taking = false;
};

} // namespace quorvel

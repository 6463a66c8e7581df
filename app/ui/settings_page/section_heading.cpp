/*
 * Builds a heading from nested layouts: a column with the title line first and, only when there is
 * a description or a mark, a second line below. It is all done once in the constructor, and the
 * labels stay reachable through the accessors.
 */
#include "app/ui/settings_page/section_heading.h"

#include "app/ui/core/wrapped_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorvel {

SectionHeading::SectionHeading(const QString &title, Options options, QWidget *parent)
    : QWidget(parent)
    , m_title(new WrappedLabel(13, 500, PaletteRole::text))
{
    // Escaped, so that a character such as < in the title shows as itself and is not read as
    // markup.
    m_title->setRichText(title.toHtmlEscaped());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    // Alone, the title takes the line: a wrapped text asked for its own width breaks early.
    titleLine->addWidget(m_title, options.control ? 0 : 1);
    // The stretch after the control takes the spare width, which keeps the control next to the
    // title.
    if (options.control) {
        titleLine->addWidget(options.control);
        titleLine->addStretch(1);
    }
    column->addLayout(titleLine);
    if (!options.description.isEmpty() || options.mark) {
        auto *descriptionLine = new QHBoxLayout;
        descriptionLine->setSpacing(10);
        if (options.mark)
            descriptionLine->addWidget(options.mark, 0, Qt::AlignTop);
        if (!options.description.isEmpty()) {
            m_description = new WrappedLabel(12, 400, PaletteRole::textSecondary, 1.35);
            m_description->setFixedColour(options.descriptionColour);
            m_description->setRichText(options.description.toHtmlEscaped());
            descriptionLine->addWidget(m_description, 1);
        } else {
            // A mark without a description is held at the left by the stretch, and m_description
            // stays null.
            descriptionLine->addStretch(1);
        }
        column->addLayout(descriptionLine);
    }
}

} // namespace quorvel

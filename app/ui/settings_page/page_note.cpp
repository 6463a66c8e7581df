#include "app/ui/settings_page/page_note.h"

namespace quorvel {

PageNote::PageNote(const QString &text, QWidget *parent)
    : WrappedLabel(13, 400, PaletteRole::textSecondary, 1.45, parent)
{
    setContentsMargins(18, 16, 18, 16);
    // Shown as rich text for the line height: escaped, with its line breaks kept.
    setRichText(text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
}

} // namespace quorvel

#include "app/ui/settings_page/page_note.h"

namespace quorvel {

PageNote::PageNote(const QString &text, QWidget *parent)
    : WrappedLabel(13, 400, PaletteRole::textSecondary, 1.45, parent)
{
    setContentsMargins(18, 16, 18, 16);
    setRichText(text.toHtmlEscaped());
}

} // namespace quorvel

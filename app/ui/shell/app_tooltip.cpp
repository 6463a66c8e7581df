/*
 * Both texts start from the store's display name and differ in when they add the app's kind.
 */
#include "app/ui/shell/app_tooltip.h"

#include "app/texts/translations.h"

namespace quorvel {

QString appTileTooltip(const texts::Translations &texts, const TrackedApp &app)
{
    const QString store = storeDisplayName(app.store);
    const QString where = app.kind == EAppKind::idea ? texts.shell().ideaLine({.store = store}) : store;
    return app.name + QLatin1Char('\n') + where + QStringLiteral(" · ") +
        texts.settings().sources().markets({.count = int(app.markets.size())});
}

QString appStoreLine(const texts::Translations &texts, const TrackedApp &app, bool inFolder)
{
    const QString store = storeDisplayName(app.store);
    // Past this test the app lies in a folder and is not the user's own, so whatever is not an
    // idea takes the rival wording.
    if (!inFolder || app.kind == EAppKind::mine)
        return store;
    return app.kind == EAppKind::idea ? texts.shell().ideaLine({.store = store})
                                      : texts.shell().rivalLine({.store = store});
}

} // namespace quorvel

/*
 * Assembles what is shown for a verdict from translated texts and a fixed choice of icons. The
 * text keys are built from the name of the enum value, so the translations and that name have to
 * change together.
 */
#include "app/keywords/numbers/verdict_look.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

namespace quorvel {

namespace {

VerdictIcon iconOf(EStance verdict)
{
    switch (verdict) {
    case EStance::target:
        return {QStringLiteral("gps_fixed")};
    case EStance::push:
        return {QStringLiteral("north_east")};
    case EStance::hold:
        return {QStringLiteral("shield"), true};
    case EStance::keep:
        return {QStringLiteral("check")};
    case EStance::maybe:
        return {QStringLiteral("help_outline")};
    case EStance::hard:
        return {QStringLiteral("landscape"), true};
    case EStance::swap:
        return {QStringLiteral("swap_horiz")};
    case EStance::review:
        return {QStringLiteral("rule")};
    case EStance::dead:
        return {QStringLiteral("block")};
    case EStance::unclear:
        return {QStringLiteral("question_mark")};
    case EStance::noData:
        return {QStringLiteral("remove_circle_outline")};
    case EStance::unchecked:
        return {QStringLiteral("hourglass_empty")};
    }
    // Reached only by a value that no case names; the icon then has an empty name.
    return {};
}

// A key without a text entry is returned as it is, so a missing translation shows up as the key
// itself.
QString textOf(const QString &key)
{
    const auto entry = texts::currentTranslations().translationByKey(QStringView(key));
    return entry.isText() ? entry.text() : key;
}

// Has to agree with the entries under verdicts.idea: a verdict listed here without one would show
// its key as the hint, because there is no second try with the plain hint.
bool hasIdeaWording(EStance verdict)
{
    return verdict == EStance::target || verdict == EStance::maybe || verdict == EStance::hard ||
        verdict == EStance::review || verdict == EStance::unchecked;
}

} // namespace

VerdictLook verdictIconAndLabel(EStance verdict, bool idea)
{
    const QString member = enumName(verdict);
    VerdictLook look;
    look.label = textOf(QStringLiteral("verdicts.") + member + QStringLiteral(".label"));
    // For a value named target the idea hint is read from verdicts.idea.target and the plain one
    // from verdicts.target.hint.
    look.hint = idea && hasIdeaWording(verdict)
        ? textOf(QStringLiteral("verdicts.idea.") + member)
        : textOf(QStringLiteral("verdicts.") + member + QStringLiteral(".hint"));
    look.icon = iconOf(verdict);
    return look;
}

} // namespace quorvel

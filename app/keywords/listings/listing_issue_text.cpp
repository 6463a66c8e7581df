/*
 * Turns one finding into a sentence by picking the translation for its kind and filling in the
 * parts that kind uses. The field label, the quoted words and the texts object are prepared once
 * before the switch, and each case takes what it needs from them. The language is looked up on
 * every call, so text built earlier does not follow a later change of language.
 */
#include "app/keywords/listings/listing_issue_text.h"

#include "app/sources/routing/listing_field_labels.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

namespace quorvel {

namespace {

QString quoted(const QString &text)
{
    return texts::currentTranslations().common().quoted({.text = text});
}

} // namespace

QString listingIssueText(const ListingFinding &finding, EStore store)
{
    const texts::ListingIssuesTexts &texts = texts::currentTranslations().listing().issues();
    // Stays empty for a finding about no field.
    const QString field = finding.field ? listingFieldLabel(*finding.field, store) : QString();
    // Each word or phrase in the language's quotes, so that a phrase of several words or of
    // symbols reads as one.
    QStringList quotedWords;
    for (const QString &word : finding.words)
        quotedWords << quoted(word);
    // Keeps the finding's own order: the words "photo" and "photo editor" give two quoted items
    // with a comma between them. No words give an empty string.
    const QString words = quotedWords.join(QStringLiteral(", "));
    using K = EListingIssueKind;
    // There is no default case: a kind without a branch here reaches the empty string after the
    // switch, so a new kind needs its own case to be readable.
    switch (finding.kind) {
    case K::overLimit:
        // The count shown is the text's length; roomLeft and overused below take the separate
        // count member instead.
        return texts.overLimit({.field = field, .count = finding.length, .max = finding.limit});
    case K::emptyName:
        return texts.emptyName({.field = field});
    case K::claim:
        return texts.claim({.field = field, .words = words});
    case K::maybeClaim:
        return texts.maybeClaim({.field = field, .words = words});
    case K::price:
        return texts.price({.field = field, .words = words});
    case K::free:
        return texts.free({.field = field, .words = words});
    case K::platform:
        // The message itself depends on the store here: Google Play and RuStore share the Android
        // wording.
        return store == EStore::appStore ? texts.platformAppStore({.field = field, .words = words})
                                         : texts.platformAndroid({.field = field, .words = words});
    case K::appleProduct:
        return texts.appleProduct({.field = field, .words = words});
    case K::forKids:
        return texts.forKids();
    case K::emoji:
        return texts.emoji({.field = field});
    case K::symbols:
        return texts.symbols({.field = field, .words = words});
    case K::caps:
        return texts.caps({.field = field, .words = words});
    case K::otherName:
        return texts.otherName({.field = field, .words = words});
    case K::brandLost:
        return texts.brandLost({.words = words});
    case K::renamed:
        return texts.renamed();
    case K::spaces:
        return texts.spaces();
    case K::repeated:
        return texts.repeated({.words = words});
    case K::doubled:
        return texts.doubled({.words = words});
    case K::filler:
        return texts.filler({.words = words});
    case K::categoryWords:
        return texts.categoryWords({.words = words});
    case K::splitPhrase:
        return texts.splitPhrase({.phrase = quoted(finding.text)});
    case K::noPhraseInName:
        // The label comes from the store and not from the finding, so it is there even when the
        // finding names no field.
        return texts.noPhraseInName({.field = nameFieldLabel(store)});
    case K::idleWords:
        return texts.idleWords({.words = words});
    case K::roomLeft:
        return texts.roomLeft({.count = finding.count});
    case K::overused:
        return texts.overused({.count = finding.count, .phrase = quoted(finding.text)});
    }
    return {};
}

} // namespace quorvel

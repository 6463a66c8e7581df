#pragma once

#include "app/core/util/enum_names.h"

#include <optional>

namespace quorvel {

// Closed choices that are stored or exchanged; each is written by its member name.
QUORVEL_ENUM(EStore, appStore, googlePlay, ruStore)
QUORVEL_ENUM(EAppKind, mine, competitor, idea)
QUORVEL_ENUM(EKeywordOrigin, typed, listing, suggested)
QUORVEL_ENUM(EKeywordProof, unchecked, confirmed, unconfirmed)
// Drawing strength of a keyword map point, strongest first.
QUORVEL_ENUM(MapLayer, main, aside, backdrop)
QUORVEL_ENUM(EStance, target, push, hold, keep, maybe, hard, swap, review, dead, unclear, noData, unchecked)
QUORVEL_ENUM(EReach, near, stretch, far)
QUORVEL_ENUM(EChartKind, free, paid, grossing, trending, newFree)
QUORVEL_ENUM(EChatRole, user, assistant, failure)
QUORVEL_ENUM(EChatProposalState, proposed, applied, failed, rejected, invalid)
QUORVEL_ENUM(EThemeMode, system, light, dark)
QUORVEL_ENUM(ELook, glass, plain)
QUORVEL_ENUM(ECopySeparator, comma, commaSpace, newline, semicolon, tab)
QUORVEL_ENUM(EAiMode, manual, ai)
QUORVEL_ENUM(EAiRole, smart, translation, fallback)
QUORVEL_ENUM(EAiEffort, auto_, none, minimal, low, medium, high, xhigh, max)
QUORVEL_ENUM(EAiKind, service, local, agent)
QUORVEL_ENUM(EAiService, openAi, anthropic, gemini, openRouter, groq, deepSeek, xAi, otherService, codex, claudeCode,
             openCode, cursor, ollama, lmStudio, otherLocal)
QUORVEL_ENUM(ENumbersKind, module, file)
QUORVEL_ENUM(EFormulaField, volume, difficulty)
QUORVEL_ENUM(ESourceOperation, findApps, cards, results, chart, hints, listing)
QUORVEL_ENUM(ECodeRisk, normal, high)
QUORVEL_ENUM(ELaunchMode, window, background, scheduled)
QUORVEL_ENUM(EScanJobState, on, off, denied, failed, missing)
QUORVEL_ENUM(EActionFailure, limited, offline, badKey, unusable, notFound, unreadable, ambiguous, invalid, busy,
             versionMismatch, stopped, failed)
QUORVEL_ENUM(StoreFailure, limited, badKey, unusable, offline, notFound, unreadable, failed)
QUORVEL_ENUM(ETaskKind, scan, numbers, charts, checkKeywords, bringKeywords, findKeywords, meanings, directions,
             shapeIdea, draftListing, draftVariant, draftDescription)
QUORVEL_ENUM(ETaskState, queued, running, done, failed, stopped)
// What a whole-app scan would search now: something, nothing because all of it was
// searched today, or nothing because the app has no keywords to scan.
QUORVEL_ENUM(EScanNeed, something, searchedToday, noKeywords)
QUORVEL_ENUM(EDraftGoal, reach, top, brand, free, own)
QUORVEL_ENUM(EDraftReview, none, done, failed)
QUORVEL_ENUM(ERemovedWhy, repeated, doubled, filler)
QUORVEL_ENUM(EListingField, name, subtitle, keywords, description)
QUORVEL_ENUM(EListingSpot, name, subtitle, field, spread, none)
QUORVEL_ENUM(EListingIssueKind, overLimit, emptyName, claim, maybeClaim, price, free, platform, appleProduct, forKids,
             emoji, symbols, caps, otherName, brandLost, renamed, spaces, repeated, doubled, filler, categoryWords,
             splitPhrase, noPhraseInName, idleWords, roomLeft, overused)
QUORVEL_ENUM(EListingSeverity, violation, warning)
QUORVEL_ENUM(ESourceTrialOutcome, answered, failed, logged, skipped)
QUORVEL_ENUM(EModuleCall, findApps, cards, results, chart, hints, listing, numbers, formula, ideas)
QUORVEL_ENUM(EExportFormat, xlsx, csv, json)
QUORVEL_ENUM(ERankBand, first, topThree, topTen, topFifty, beyond, unranked)
QUORVEL_ENUM(EPlacement, whole, scattered, absent)
QUORVEL_ENUM(EBackupTrouble, broken, newer, notOurs)
QUORVEL_ENUM(EKeywordFileTrouble, empty, encoding, json, tooLarge, notAFile, markup)

// "App Store", "Google Play", "RuStore".
QString storeDisplayName(EStore store);
// The store's prefix of market codes ("gp-", "rs-"); App Store codes are bare country codes.
QString marketCodePrefix(EStore store);
// The country of a market code: the code without its store's prefix.
QString countryOfMarketCode(const QString &code);
// The text that joins copied phrases.
QString separatorText(ECopySeparator separator);
// The code written into JSON in place of the member name ("not_found").
QString wireCode(EActionFailure kind);

// No rank (none, 0 or less) is unranked; 1 first; 2-3 top three; 4-10 top ten; 11-50 top fifty.
ERankBand rankBandOf(std::optional<int> rank);
EPlacement placementOf(EListingSpot spot);

} // namespace quorvel

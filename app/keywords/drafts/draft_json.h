#pragma once

#include "app/keywords/drafts/draft_records.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace quorvel {

// A stored draft document that does not read: the key path and the type it wanted.
// An enumeration text that names no member fails with ArgumentError instead.
class DraftReadError : public std::runtime_error
{
public:
    DraftReadError(QString path, QString expected);
    const QString &path() const { return m_path; }
    const QString &expected() const { return m_expected; }

private:
    QString m_path;
    QString m_expected;
};

// The draft's document: every key in its fixed order, none as null. appId, marketCode
// and createdAt live in the row, not here.
nlohmann::ordered_json draftToJson(const ListingDraft &draft);
// The compact text of draftToJson, as a row stores it.
QString draftPayloadText(const ListingDraft &draft);
// Reads exactly what draftToJson writes and supplies no defaults; throws
// DraftReadError or ArgumentError, never giving part of a draft.
ListingDraft draftFromJson(const QString &appId, const QString &marketCode, const QDateTime &createdAt,
                           const nlohmann::ordered_json &object);

nlohmann::ordered_json variantToJson(const DraftVariant &variant);
DraftVariant variantFromJson(const nlohmann::ordered_json &object);
nlohmann::ordered_json changeToJson(const DraftChange &change);
DraftChange changeFromJson(const nlohmann::ordered_json &object);
nlohmann::ordered_json removedWordToJson(const RemovedWord &word);
nlohmann::ordered_json planPhraseToJson(const PhrasePlanRow &phrase);
PhrasePlanRow planPhraseFromJson(const nlohmann::ordered_json &object);
nlohmann::ordered_json brandWordsToJson(const DraftBrandWords &words);
DraftBrandWords brandWordsFromJson(const nlohmann::ordered_json &object);
nlohmann::ordered_json directionToJson(const DraftDirection &direction);
DraftDirection directionFromJson(const nlohmann::ordered_json &object);
nlohmann::ordered_json chosenVariantToJson(const ChosenVariant &chosen);
ChosenVariant chosenVariantFromJson(const nlohmann::ordered_json &object);

} // namespace quorvel

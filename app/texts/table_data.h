#pragma once

// The compiled form of the text tables, written by generate_texts.py. The key schema is
// shared by every language; each language adds one TableData with its texts.

#include "app/texts/app_locale.h"
#include "app/texts/message_value.h"
#include "app/texts/text_keys.h"

#include <QString>

namespace quorvel::texts {

class TranslationTable;

// What a hand-written message function of a language gets: the values in parameter
// order and the table that calls it (for its plural rule).
struct MessageCall
{
    const MessageValue *const *values;
    int count;
    const TranslationTable *table;
};
using MessageCustomFunction = QString (*)(const MessageCall &call);

// Forms by plural category (zero, one, two, few, many, other); a plain message has only
// other. In a form, "\x01" and a digit stand for the parameter of that position.
struct MessageData
{
    const char *forms[6];
    bool plural;
    MessageCustomFunction custom;
};

struct EntryData
{
    const char *text; // a plain text, or
    const MessageData *message; // a message function
};

struct TableData
{
    AppLocale locale;
    const EntryData *const *sections; // textSectionCount arrays, one entry per key
};

struct KeySchema
{
    const char *key;
    quint16 section;
    quint16 indexInSection;
    bool message;
    quint8 paramCount;
    const char *const *params;
};

struct SectionSchema
{
    const char *name;
    quint16 firstKey;
    quint16 keyCount;
};

// A value that a typed accessor passes itself for a message every caller gives the same
// value (a shortcut, a limit, the product's name).
struct FixedArgument
{
    TextKey key;
    int param;
    const char *text; // or nullptr for the number below
    long long number;
};

extern const KeySchema keySchema[textKeyCount];
extern const quint16 keysInByteOrder[textKeyCount];
extern const SectionSchema sectionSchema[textSectionCount];
extern const FixedArgument fixedArguments[];
extern const int fixedArgumentCount;

const TableData &englishTableData();
// The data of a language whose table was generated into the app, or nullptr.
const TableData *generatedTableData(AppLocale locale);

} // namespace quorvel::texts

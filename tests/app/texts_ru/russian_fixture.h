#pragma once

// The Russian table as the app makes it, and small helpers to call its messages by key.

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <gtest/gtest.h>

#include <memory>

namespace quorvel::test {

inline const texts::Translations &russianTable()
{
    static const std::unique_ptr<texts::Translations> table = texts::makeTranslationTable(texts::AppLocale::ru);
    return *table;
}

inline const texts::Translations &englishTable()
{
    static const std::unique_ptr<texts::Translations> table = texts::makeTranslationTable(texts::AppLocale::en);
    return *table;
}

// The text of a key looked up the way code that builds keys at run time does.
inline QString byKey(const texts::Translations &table, const QString &key,
                     const texts::MessageArguments &arguments = {})
{
    const texts::TranslationEntry entry = table.translationByKey(key);
    if (entry.isText())
        return entry.text();
    if (entry.isMessage())
        return entry.message()(arguments);
    ADD_FAILURE() << "no entry for " << key.toStdString();
    return {};
}

// Every parameter of the key's message given as "<name>", the count as the given number.
inline texts::MessageArguments sampleArguments(texts::TextKey key, const texts::MessageValue &count)
{
    texts::MessageArguments out;
    const texts::KeySchema &schema = texts::keySchema[int(key)];
    for (int i = 0; i < schema.paramCount; ++i) {
        const QString name = QString::fromUtf8(schema.params[i]);
        out.emplace_back(name, name == u"count" ? count : texts::MessageValue(u'<' + name + u'>'));
    }
    return out;
}

} // namespace quorvel::test

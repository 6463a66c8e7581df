#pragma once

#include "app/texts/app_locale.h"
#include "app/texts/message_value.h"
#include "app/texts/ordered_text_map.h"
#include "app/texts/table_data.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <span>

namespace quorvel::texts {

class TranslationTable;

// A message function handed out by the flat lookup: it takes its values by parameter
// name and returns the finished text. It keeps only a reference to its table.
class MessageFunction
{
public:
    MessageFunction() = default;
    MessageFunction(const TranslationTable *table, TextKey key) : m_table(table), m_key(key) {}

    bool isValid() const { return m_table != nullptr; }
    QStringList parameters() const;
    bool isPlural() const;
    // Every parameter must be given; one left out is a caller's mistake, logged and left
    // empty in the text.
    QString operator()(const MessageArguments &arguments) const;

private:
    const TranslationTable *m_table = nullptr;
    TextKey m_key{};
};

// What a dotted key gives: a text, a message function, or nothing.
class TranslationEntry
{
public:
    TranslationEntry() = default;
    static TranslationEntry ofText(QString text);
    static TranslationEntry ofMessage(MessageFunction message);

    bool isNull() const { return m_kind == Kind::none; }
    bool isText() const { return m_kind == Kind::text; }
    bool isMessage() const { return m_kind == Kind::message; }
    explicit operator bool() const { return !isNull(); }
    const QString &text() const { return m_text; }
    const MessageFunction &message() const { return m_message; }

private:
    enum class Kind { none, text, message };
    Kind m_kind = Kind::none;
    QString m_text;
    MessageFunction m_message;
};

// One language's table: the texts by key, each section's texts made at its first use.
class TranslationTable
{
public:
    TranslationTable(AppLocale locale, const TableData &data);
    virtual ~TranslationTable();
    TranslationTable(const TranslationTable &) = delete;
    TranslationTable &operator=(const TranslationTable &) = delete;

    AppLocale locale() const { return m_locale; }
    QString languageCode() const { return texts::languageCode(m_locale); }

    // The entry under an exact, case-sensitive dotted key; nothing for any other text.
    TranslationEntry translationByKey(QStringView key) const;
    TranslationEntry translationByKey(const char *key) const { return translationByKey(QString::fromUtf8(key)); }
    TranslationEntry operator[](QStringView key) const { return translationByKey(key); }
    TranslationEntry operator[](const char *key) const { return translationByKey(key); }

    // Used by the typed tree.
    QString text(TextKey key) const;
    QString format(TextKey key, std::span<const MessageValue *const> values) const;
    bool isPlural(TextKey key) const;
    QStringList textList(std::span<const TextKey> keys) const;
    OrderedTextMap textMap(std::span<const TextKey> keys) const;

    // How many sections have been made so far (start-up cost is kept to what is read).
    int builtSectionCount() const;

    static std::optional<TextKey> keyOf(QStringView dottedKey);
    static QString keyName(TextKey key);

private:
    struct Section;
    const Section &section(int index) const;

    AppLocale m_locale;
    const TableData *m_data;
    mutable std::unique_ptr<Section> m_sections[textSectionCount];
};

} // namespace quorvel::texts

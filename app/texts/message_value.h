#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace quorvel::texts {

// One value put into a message: a text as it is, a whole number as its decimal digits
// (no separators, "-" in front when negative), a real number in its short form.
// There is deliberately no default constructor: a message's parameters are all required,
// so leaving one out of a typed call does not compile.
class MessageValue
{
public:
    MessageValue(const QString &text) : m_kind(Kind::text), m_text(text) {}
    MessageValue(QString &&text) : m_kind(Kind::text), m_text(std::move(text)) {}
    MessageValue(const char *text) : m_kind(Kind::text), m_text(QString::fromUtf8(text)) {}
    MessageValue(QStringView text) : m_kind(Kind::text), m_text(text.toString()) {}
    MessageValue(int n) : m_kind(Kind::integer), m_integer(n) {}
    MessageValue(long n) : m_kind(Kind::integer), m_integer(n) {}
    MessageValue(long long n) : m_kind(Kind::integer), m_integer(n) {}
    MessageValue(unsigned n) : m_kind(Kind::integer), m_integer(n) {}
    MessageValue(unsigned long n) : m_kind(Kind::integer), m_integer(static_cast<long long>(n)) {}
    MessageValue(unsigned long long n) : m_kind(Kind::integer), m_integer(static_cast<long long>(n)) {}
    MessageValue(double x) : m_kind(Kind::real), m_real(x) {}

    bool isNumber() const { return m_kind != Kind::text; }
    // The value as a count for the plural rule; a text that reads as a number counts
    // as that number, any other text as a count that is not one.
    double toCount() const;
    QString toText() const;

private:
    enum class Kind { text, integer, real };
    Kind m_kind;
    QString m_text;
    long long m_integer = 0;
    double m_real = 0;
};

// Values of a message looked up by key, by parameter name.
using MessageArguments = std::vector<std::pair<QString, MessageValue>>;

} // namespace quorvel::texts

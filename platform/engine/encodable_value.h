#pragma once

// The values that travel on method channels between the runner and the app:
// null, booleans, 32- and 64-bit integers, doubles, UTF-8 texts, typed lists,
// lists and maps. One value type serves both sides of the channel.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quorvel::engine {

class EncodableValue;

using EncodableList = std::vector<EncodableValue>;
using EncodableMap = std::map<EncodableValue, EncodableValue>;

using EncodableVariant = std::variant<std::monostate, // null
                                      bool, //
                                      int32_t, //
                                      int64_t, //
                                      double, //
                                      std::string, // UTF-8 text
                                      std::vector<uint8_t>, //
                                      std::vector<int32_t>, //
                                      std::vector<int64_t>, //
                                      std::vector<double>, //
                                      EncodableList, //
                                      EncodableMap, //
                                      std::vector<float>>;

// The variant is held, not inherited, so that the standard library's variant
// operators never take part in comparing values (their constraints would recurse
// through the nested lists and maps).
class EncodableValue
{
public:
    EncodableValue() = default;
    EncodableValue(bool value) : m_value(value) {}
    EncodableValue(int32_t value) : m_value(value) {}
    EncodableValue(int64_t value) : m_value(value) {}
    EncodableValue(double value) : m_value(value) {}
    EncodableValue(std::string value) : m_value(std::move(value)) {}
    // Without this, a string literal would pick the bool alternative.
    EncodableValue(const char *text) : m_value(std::string(text)) {}
    EncodableValue(std::vector<uint8_t> value) : m_value(std::move(value)) {}
    EncodableValue(std::vector<int32_t> value) : m_value(std::move(value)) {}
    EncodableValue(std::vector<int64_t> value) : m_value(std::move(value)) {}
    EncodableValue(std::vector<double> value) : m_value(std::move(value)) {}
    EncodableValue(std::vector<float> value) : m_value(std::move(value)) {}
    EncodableValue(EncodableList value) : m_value(std::move(value)) {}
    EncodableValue(EncodableMap value) : m_value(std::move(value)) {}

    const EncodableVariant &variant() const { return m_value; }
    size_t index() const { return m_value.index(); }
    bool isNull() const { return std::holds_alternative<std::monostate>(m_value); }

    template <typename T>
    bool is() const
    {
        return std::holds_alternative<T>(m_value);
    }

    template <typename T>
    const T *getIf() const
    {
        return std::get_if<T>(&m_value);
    }

    // The text when this is a text, else nothing.
    std::optional<std::string> text() const;
    // A 32- or 64-bit integer widened to 64 bits, else nothing.
    std::optional<int64_t> integer() const;
    // A boolean, else nothing.
    std::optional<bool> boolean() const;
    // The value of a text key when this is a map holding it, else null.
    const EncodableValue &at(const std::string &key) const;

    // A short readable form for diagnostics and test failure messages.
    std::string debugString() const;

    friend bool operator<(const EncodableValue &a, const EncodableValue &b);
    friend bool operator==(const EncodableValue &a, const EncodableValue &b);
    friend bool operator!=(const EncodableValue &a, const EncodableValue &b) { return !(a == b); }

private:
    EncodableVariant m_value;
};

} // namespace quorvel::engine

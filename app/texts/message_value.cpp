/*
 * Reads one stored value two ways: as a count that picks a plural form and as the text put into
 * the message.
 */
#include "app/texts/message_value.h"

#include <cmath>
#include <limits>

namespace quorvel::texts {

double MessageValue::toCount() const
{
    switch (m_kind) {
    case Kind::integer:
        return static_cast<double>(m_integer);
    case Kind::real:
        return m_real;
    case Kind::text: {
        bool ok = false;
        const double x = m_text.toDouble(&ok);
        return ok ? x : std::numeric_limits<double>::quiet_NaN();
    }
    }
    return 0;
}

QString MessageValue::toText() const
{
    switch (m_kind) {
    case Kind::text:
        return m_text;
    case Kind::integer:
        return QString::number(m_integer);
    case Kind::real:
        // Whole reals print as integers, since 15 digits would turn 1234567890123456.0 into
        // exponent form; the bound also keeps the cast in range.
        if (std::isfinite(m_real) && std::floor(m_real) == m_real && std::fabs(m_real) < 9.0e15)
            return QString::number(static_cast<long long>(m_real));
        return QString::number(m_real, 'g', 15);
    }
    return {};
}

} // namespace quorvel::texts

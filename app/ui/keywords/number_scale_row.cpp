/*
 * Reads numbers typed in many notations and offers a row for editing a number scale: two bounds
 * and a logarithmic box. An edit or toggle runs applyScaleChange, which parses both fields with
 * parseImportedNumber and, if the scale is usable, stores it and calls the change callback. Input
 * that does not parse changes nothing, so the last usable scale stays while someone is still
 * typing.
 */
#include "app/ui/keywords/number_scale_row.h"

#include "app/sources/modules/module_manifest.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/keywords/line_label.h"
#include "app/ui/keywords/wrap_layout.h"

#include <QCheckBox>
#include <QRegularExpression>

#include <cmath>

namespace quorvel {

namespace {
constexpr int fieldWidth = 86;
constexpr int indent = 110;

// "1,5" is a decimal comma; "1,500" and "1,500,000" group thousands.
QString withDecimalPoint(QString text)
{
    static const QRegularExpression grouped(QStringLiteral("^[0-9]{1,3}(,[0-9]{3})+(\\.[0-9]+)?$"));
    if (grouped.match(text).hasMatch())
        return text.remove(QLatin1Char(','));
    // Other commas become points; "1,50,0" turns into "1.50.0", which parseOne then rejects.
    return text.replace(QLatin1Char(','), QLatin1Char('.'));
}

// Expects lower case without spaces, as parseImportedNumber prepares it. One suffix at most is
// taken off: "1,5k" becomes "1,5", then 1.5, and times 1000 gives 1500. A percent sign leaves the
// number as it is, so "12%" is 12. A bare suffix, leftover letters or an infinite value give
// nothing.
std::optional<double> parseOne(QString text)
{
    double factor = 1;
    const struct
    {
        const char *suffix;
        double factor;
    } suffixes[] = {{"thousand", 1e3}, {"million", 1e6}, {"тысяч", 1e3}, {"тысячи", 1e3}, {"тыс.", 1e3},
                    {"тыс", 1e3},      {"млн.", 1e6},    {"млн", 1e6},   {"k", 1e3},      {"к", 1e3},
                    {"m", 1e6},        {"м", 1e6},       {"%", 1}};
    for (const auto &entry : suffixes) {
        const QString suffix = QString::fromUtf8(entry.suffix);
        if (text.endsWith(suffix)) {
            text.chop(suffix.size());
            factor = entry.factor;
            break;
        }
    }
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = withDecimalPoint(text).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value * factor;
}
} // namespace

std::optional<double> parseImportedNumber(const QString &text)
{
    QString compact = text.toLower();
    // Spaces that group digits go too, the no-break ones included: "1 500 000" reads as 1500000.
    compact.remove(QRegularExpression(QStringLiteral("[\\s\\x{00A0}\\x{202F}]")));
    if (compact.isEmpty())
        return std::nullopt;
    // A range such as "1k-5k" or "10–20": its middle. A leading minus is a sign.
    static const QRegularExpression range(QStringLiteral("^(.+?)[-–—](.+)$"));
    // Splits at the first dash that has something before it: "1k-5k" gives 1000 and 5000, so 3000.
    // One unreadable side voids the whole range.
    if (const QRegularExpressionMatch match = range.match(compact); match.hasMatch() && !compact.startsWith('-')) {
        const std::optional<double> low = parseOne(match.captured(1));
        const std::optional<double> high = parseOne(match.captured(2));
        if (!low || !high)
            return std::nullopt;
        return (*low + *high) / 2;
    }
    return parseOne(compact);
}

QString scaleValueText(double value)
{
    // Whole values print without an exponent, so a million is 1000000 rather than 1e+06. The limit
    // keeps the cast within qint64 and the value exact.
    if (std::isfinite(value) && value == std::floor(value) && std::abs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

NumberScaleRow::NumberScaleRow(NumberScale scale, std::function<void(const NumberScale &)> onChange, QWidget *parent)
    : QWidget(parent)
    , m_scale(scale)
    , m_onChange(std::move(onChange))
{
    const auto &texts = texts::currentTranslations().exchange().import();
    auto *row = new WrapLayout(8, 8, this);
    row->setContentsMargins(indent, 4, 0, 0);
    const auto label = [this](const QString &text) {
        return new LineLabel(
            text, 12.5, 400, [](const QWidget *w) { return paletteTextSecondary(w); }, this);
    };
    const auto field = [this](const QString &text, const char *name) {
        auto *edit = new TextField(this);
        edit->setObjectName(QLatin1String(name));
        edit->setFixedWidth(fieldWidth);
        QFont font = edit->font();
        font.setPixelSize(13);
        edit->setFont(font);
        edit->setText(text);
        return edit;
    };
    row->addWidget(label(texts.scaleFrom()));
    m_from = field(scaleValueText(scale.from), "fromField");
    row->addWidget(m_from);
    row->addWidget(label(texts.scaleTo()));
    m_to = field(scaleValueText(scale.to), "toField");
    row->addWidget(m_to);
    m_logarithmic = new QCheckBox(texts.scaleLog(), this);
    m_logarithmic->setObjectName(QStringLiteral("logarithmicBox"));
    m_logarithmic->setChecked(scale.logarithmic);
    m_logarithmic->setToolTip(texts.scaleLogHint());
    row->addWidget(m_logarithmic);
    // Connected after the fields are filled, so building the row reports no change; textEdited
    // also stays quiet when code sets the text.
    connect(m_from, &QLineEdit::textEdited, this, [this] { applyScaleChange(); });
    connect(m_to, &QLineEdit::textEdited, this, [this] { applyScaleChange(); });
    connect(m_logarithmic, &QCheckBox::toggled, this, [this](bool on) { applyScaleChange(on); });
}

void NumberScaleRow::applyScaleChange(std::optional<bool> logarithmic)
{
    const std::optional<double> from = parseImportedNumber(m_from->text());
    const std::optional<double> to = parseImportedNumber(m_to->text());
    if (!from || !to)
        return;
    // The toggle passes its own state; a text edit passes none, and the box is read instead.
    const NumberScale next{.from = *from, .to = *to, .logarithmic = logarithmic.value_or(m_logarithmic->isChecked())};
    if (!isUsableScale(next))
        return;
    // Stored before the callback runs, so it is kept even when no callback was given.
    m_scale = next;
    if (m_onChange)
        m_onChange(next);
}

} // namespace quorvel

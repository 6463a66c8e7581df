#pragma once
// Markets as people see them: a flag of two regional indicator letters and a label.
#include "app/sources/markets/market.h"

#include <QStringList>
#include <QWidget>

#include <optional>

namespace quorvel {

// The country code in upper case, each letter moved to its regional indicator letter.
QString countryFlag(const Market &market);
// The flag of the code's market; empty for a code without one.
QString marketFlag(const std::optional<QString> &code);
// The short text of a market beside its flag: its country code in upper case.
QString marketShortText(const QString &code);
class HoverHint;

// A market as its flag, two spaces and its country's name in the interface language.
QString marketFlagAndName(const QString &code);
// The name of the market's main language in the interface language.
QString marketLanguageLabel(const QString &code);
// The market's flag, one space and its country's name; an unknown code keeps the space.
QString marketFlagCountryLabel(const QString &code);
// The countries' names of the country or market codes, in their order, joined by ", ".
QString countryNamesText(const QStringList &codes);

// A market as its flag, two spaces and its short text, 12.5 px, weight 500, in the
// secondary text colour on one line with an ellipsis; the country's name as its hint.
class MarketLabel : public QWidget
{
    Q_OBJECT
public:
    explicit MarketLabel(const QString &code, QWidget *parent = nullptr);

    QString code() const { return m_code; }
    void setCode(const QString &code);
    QString text() const;
    QString hintText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_code;
    HoverHint *m_hint = nullptr;
};

} // namespace quorvel

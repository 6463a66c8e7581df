#pragma once
// The market row of the drafts page: one chip per group of the app's markets that share a
// listing language (one draft serves them all). A chip shows the group's flags run
// together, two spaces and the language of its first market, with the group's keyword
// count; it is selected while its group holds the selected market.
#include "app/ui/store_widgets/market_chip.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

namespace quorvel {

struct LanguageChipFace
{
    QString label;
    int count = 0;
    QString tooltip;
    bool selected = false;
    // The market a tap selects: the selected one when the group holds it, else the group's first.
    QString tapMarket;
    bool operator==(const LanguageChipFace &) const = default;
};

LanguageChipFace languageChipFace(const QStringList &group, const std::map<QString, int> &counts,
                                  const std::optional<QString> &selectedMarket);

class DraftsLanguageChips : public QWidget
{
    Q_OBJECT
public:
    static constexpr int spacing = 6;
    using SelectionAction = std::function<void(const QString &marketCode)>;

    explicit DraftsLanguageChips(SelectionAction onSelect, QWidget *parent = nullptr);

    // The app's markets in their order; the chips are made anew.
    void setMarkets(const QStringList &markets);
    void setCounts(const std::map<QString, int> &counts);
    void setSelected(const std::optional<QString> &marketCode);
    QList<MarketChip *> chips() const { return m_chips; }
    // The groups behind the chips, in the chips' order.
    const QList<QStringList> &groups() const { return m_groups; }

private:
    void rebuild();

    SelectionAction m_onSelect;
    QList<QStringList> m_groups;
    std::map<QString, int> m_counts;
    std::optional<QString> m_selected;
    QList<MarketChip *> m_chips;
};

} // namespace quorvel

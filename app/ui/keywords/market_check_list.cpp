#include "app/ui/keywords/market_check_list.h"

#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/market_label.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

MarketCheckList::MarketCheckList(QList<MarketCheckEntry> entries, const QStringList &chosen, QWidget *parent)
    : QWidget(parent)
    , m_entries(std::move(entries))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const MarketCheckEntry &entry : std::as_const(m_entries)) {
        auto *row = new QWidget(this);
        auto *lines = new QVBoxLayout(row);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(1);
        auto *box = new QCheckBox(marketFlagAndName(entry.code), row);
        box->setObjectName(entry.code);
        box->setFont(LogicalFont(13).font());
        box->setChecked(entry.enabled && chosen.contains(entry.code));
        box->setEnabled(entry.enabled);
        connect(box, &QCheckBox::toggled, this, &MarketCheckList::chosenChanged);
        lines->addWidget(box);
        QString subtitle = marketLanguageLabel(entry.code);
        if (!entry.note.isEmpty())
            subtitle += QStringLiteral(" · ") + entry.note;
        auto *language = new QLabel(subtitle, row);
        language->setFont(LogicalFont(12).font());
        language->setTextFormat(Qt::PlainText);
        language->setWordWrap(true); // a long reason goes on below, not out of the panel
        // Under the box's text, not under the box.
        language->setContentsMargins(box->iconSize().width() + 10, 0, 0, 0);
        QPalette colours = language->palette();
        colours.setColor(QPalette::WindowText, paletteTextSecondary(this));
        language->setPalette(colours);
        lines->addWidget(language);
        column->addWidget(row);
        m_boxes.append(box);
    }
    column->addStretch();
}

QStringList MarketCheckList::chosen() const
{
    QStringList codes;
    for (qsizetype i = 0; i < m_boxes.size(); ++i)
        if (m_boxes[i]->isChecked() && m_boxes[i]->isEnabled())
            codes.append(m_entries[i].code);
    return codes;
}

QCheckBox *MarketCheckList::boxOf(const QString &code) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].code == code)
            return m_boxes[i];
    return nullptr;
}

QStringList MarketCheckList::codes() const
{
    QStringList codes;
    for (const MarketCheckEntry &entry : m_entries)
        codes.append(entry.code);
    return codes;
}

} // namespace quorvel

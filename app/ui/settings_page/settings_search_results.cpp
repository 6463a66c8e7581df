#include "app/ui/settings_page/settings_search_results.h"

#include "app/texts/translations.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/settings_page/wrapped_label.h"
#include "app/ui/settings_page/row_divider.h"
#include "app/ui/settings_page/rows_panel.h"
#include "app/ui/settings_page/settings_nav_item.h"
#include "app/ui/settings_page/settings_result_row.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

namespace {
constexpr int headingIconSide = 14;

// The section's icon in the secondary colour, followed by the heading text.
class SectionIconMark : public QWidget
{
public:
    explicit SectionIconMark(AppIcon icon) : m_icon(icon) { setFixedSize(headingIconSide, headingIconSide); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintIcon(painter, m_icon, QRectF(rect()), paletteTextSecondary(this));
    }

private:
    AppIcon m_icon;
};
} // namespace

SettingsSearchResults::SettingsSearchResults(const texts::Translations &texts,
                                             const std::vector<SettingsSection> &sections, const QString &searchText,
                                             OpenAction openAction, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (searchText.isEmpty())
        return;
    m_hits = searchSettings(sections, searchText);
    if (m_hits.empty()) {
        m_nothing = new WrappedLabel(13, 400, PaletteRole::textSecondary);
        m_nothing->setRichText(texts.settings().search().nothing({.text = searchText}).toHtmlEscaped());
        m_nothing->setAlignment(Qt::AlignCenter);
        column->addWidget(m_nothing);
        column->addStretch(1);
        return;
    }
    for (const SettingsSearchHit &hit : m_hits) {
        auto *heading = new QHBoxLayout;
        heading->setSpacing(6);
        heading->addWidget(new SectionIconMark(settingsSectionIcon(hit.sectionIcon)), 0, Qt::AlignTop);
        auto *title = new WrappedLabel(12, 600, PaletteRole::textSecondary);
        QString text = hit.sectionTitle;
        if (!hit.groupHeading.isEmpty())
            text += QStringLiteral(" · ") + hit.groupHeading;
        title->setRichText(text.toHtmlEscaped());
        m_headings.append(title);
        title->setMaximumHeight(2 * title->fontMetrics().height() + 2);
        heading->addWidget(title, 1);
        column->addLayout(heading);

        QList<QWidget *> pieces;
        for (const SettingsEntry &row : hit.rows) {
            if (!pieces.isEmpty())
                pieces.append(new RowDivider(RowDivider::plainIndent));
            auto *resultRow =
                new SettingsResultRow(row, searchText, [openAction, section = hit.section, key = row.key] {
                    if (openAction)
                        openAction(section, key);
                });
            m_rows.append(resultRow);
            pieces.append(resultRow);
        }
        column->addWidget(new RowsPanel(pieces));
        column->addSpacing(8);
    }
    column->addStretch(1);
}

} // namespace quorvel

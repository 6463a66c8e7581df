/*
 * Builds a RivalRecord from a stored row, copying the plain columns and decoding the categories
 * from JSON.
 */
#include "app/keywords/finding/rival_record.h"

#include "app/core/records/field_value.h"

namespace quorvel {

RivalRecord rivalFromRow(const DBRivalItem &row)
{
    RivalRecord rival;
    rival.forAppId = row.forAppId;
    rival.card.id = row.appId;
    rival.card.name = row.name;
    rival.card.subtitle = row.subtitle;
    rival.card.developer = row.developer;
    rival.card.iconUrl = row.iconUrl;
    rival.card.ratings = row.ratings;
    rival.card.installs = row.installs;
    rival.card.installsBelow = row.installsBelow;
    rival.ignored = row.ignored;
    rival.since = row.since;
    // Absent categories stay unset, which keeps them distinct from a stored empty list.
    if (row.categories) {
        try {
            rival.categories = stringListFromJson(*row.categories);
        } catch (const std::exception &error) {
            // The decoding error alone does not say which row is bad, so it is rethrown with both
            // app ids that identify it.
            throw RowReadError(QStringLiteral("d_b_rival_items (%1, %2): categories: %3")
                                   .arg(row.forAppId, row.appId, QString::fromUtf8(error.what()))
                                   .toStdString());
        }
    }
    return rival;
}

} // namespace quorvel

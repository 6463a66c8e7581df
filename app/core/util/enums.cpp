/*
 * Maps closed choices to the texts and groups that belong to them, without any state. Every switch
 * except the one in wireCode names each member and has no default, so a compiler that warns about
 * unhandled members can point out a new one.
 */
#include "app/core/util/enums.h"

namespace quorvel {

QString storeDisplayName(EStore store)
{
    switch (store) {
    case EStore::appStore:
        return QStringLiteral("App Store");
    case EStore::googlePlay:
        return QStringLiteral("Google Play");
    case EStore::ruStore:
        return QStringLiteral("RuStore");
    }
    return {};
}

QString marketCodePrefix(EStore store)
{
    switch (store) {
    case EStore::googlePlay:
        return QStringLiteral("gp-");
    case EStore::ruStore:
        return QStringLiteral("rs-");
    case EStore::appStore:
        break;
    }
    return {};
}

QString countryOfMarketCode(const QString &code)
{
    // The App Store is left out because its prefix is empty and would match every code. "gp-us"
    // gives "us", and a bare "us" falls through unchanged.
    for (const EStore store : {EStore::googlePlay, EStore::ruStore})
        if (const QString prefix = marketCodePrefix(store); code.startsWith(prefix))
            return code.mid(prefix.size());
    return code;
}

QString separatorText(ECopySeparator separator)
{
    switch (separator) {
    case ECopySeparator::comma:
        return QStringLiteral(",");
    case ECopySeparator::commaSpace:
        return QStringLiteral(", ");
    case ECopySeparator::newline:
        return QStringLiteral("\n");
    case ECopySeparator::semicolon:
        return QStringLiteral(";");
    case ECopySeparator::tab:
        return QStringLiteral("\t");
    }
    return {};
}

QString wireCode(EActionFailure kind)
{
    switch (kind) {
    case EActionFailure::badKey:
        return QStringLiteral("bad_key");
    case EActionFailure::notFound:
        return QStringLiteral("not_found");
    case EActionFailure::versionMismatch:
        return QStringLiteral("version_mismatch");
    // The other kinds go out under their member name, so renaming one in the enum changes the
    // JSON.
    default:
        return enumName(kind);
    }
}

ERankBand rankBandOf(std::optional<int> rank)
{
    // Places count from 1: a rank of 0 or less is no place in a list.
    if (!rank || *rank < 1)
        return ERankBand::unranked;
    // Bounds rise from here on, so each test needs only its upper end: rank 7 fails 1 and 3 and is
    // topTen, while 51 passes every test by and is beyond.
    if (*rank == 1)
        return ERankBand::first;
    if (*rank <= 3)
        return ERankBand::topThree;
    if (*rank <= 10)
        return ERankBand::topTen;
    if (*rank <= 50)
        return ERankBand::topFifty;
    return ERankBand::beyond;
}

EPlacement placementOf(EListingSpot spot)
{
    switch (spot) {
    case EListingSpot::name:
    case EListingSpot::subtitle:
        return EPlacement::whole;
    case EListingSpot::field:
    case EListingSpot::spread:
        return EPlacement::scattered;
    case EListingSpot::none:
        break;
    }
    return EPlacement::absent;
}

} // namespace quorvel

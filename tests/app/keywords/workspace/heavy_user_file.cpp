// Writes the heavy user's database the workspace tests open: one App Store app with 1,500
// phrases in each of us, de, fr, ru and jp, searched daily over 30 days.
#include "app/core/development/heavy_user_seed.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    quorvel::seed::HeavyUserSizes sizes;
    sizes.days = 30;
    try {
        quorvel::seed::writeHeavyUser(QString::fromLocal8Bit(argv[1]), sizes);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}

/*
 * Checks the list of number sources a user can choose from, built from loaded modules, the
 * settings' files and formulas, and the shipped kit's formula. The modules are loaded into a real
 * manager first, from fixture folders and one manifest written on the spot. The list is then
 * compared entry by entry with a table that fixes order, labels, kinds and store coverage.
 */
#include "app/keywords/numbers/number_source_choices.h"

#include "tests/support/await_task.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

QString fixtureModule(const char *name)
{
    return QStringLiteral(QUORVEL_SOURCE_DIR "/tests/fixtures/sources/modules/") + QLatin1String(name);
}

// A module that reads only volumes, in Google Play.
QString writeVolumeModule(const QTemporaryDir &dir)
{
    // The manifest is the one file written: volumes.py, named in its command, doesn't exist, and
    // the module is still expected among the choices. Having no difficulty range in its numbers is
    // what limits its kinds to volume.
    QDir(dir.path()).mkdir("volumes");
    QFile file(dir.filePath("volumes/quorvel-module.json"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"format": "quorvel-module", "version": 1,
  "module": {"id": "volumes", "name": "Astro", "version": "1.0", "description": "Volumes only."},
  "run": {"command": ["python3", "volumes.py"]},
  "numbers": {"stores": ["googlePlay"], "volume": {"from": 0, "to": 100}},
  "limit": {"every": 0.001}})");
    return dir.filePath("volumes");
}

TEST(NumberSourceChoices, BuiltInModulesFilesThenFormulasWithTheirKinds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ModuleManager manager({}, {});
    test::awaitTask(manager.applySettings({{"python-numbers", fixtureModule("python-numbers"), {}, std::nullopt},
                                           {"python-store", fixtureModule("python-store"), {}, std::nullopt},
                                           {"volumes", writeVolumeModule(dir), {}, std::nullopt},
                                           {"formula-echo", fixtureModule("formula-echo"), {}, std::nullopt}},
                                          {}));
    AppSettings settings;
    settings.numberFiles = {{"file:1", "Astro", ENumbersKind::file}};
    // A formula's kinds follow from which of its two expressions is filled: f1 has just a volume,
    // f2 just a difficulty. The name of f1 is two spaces, so there is no letter to shorten and its
    // label becomes "?", while the name itself is kept as it is.
    settings.formulas = {Formula{"f1", "  ", false, "volume * 2", "", ""},
                         Formula{"f2", "Mine", false, "", "difficulty", ""}};
    const std::vector<NumberSourceChoice> choices =
        numberSourceChoices(manager, settings, readShippedBuiltInKit().formula);

    const std::set<NumberKind> both{NumberKind::volume, NumberKind::difficulty};
    struct Want
    {
        QString id;
        QString name;
        QString shortLabel;
        std::set<NumberKind> kinds;
        bool file;
        std::optional<std::set<EStore>> coverage;
    };
    // Modules in the manager's order (by id), the one without numbers
    // (python-store) left out. Two sources named Astro stay alike however far
    // they are cut: every label is three long and the two are numbered.
    const Want wanted[] = {
        {"ours", "Built-in", "Bui", both, false, std::nullopt},
        {"formula-echo", "Formula echo", "For", both, false,
         std::set{EStore::appStore, EStore::googlePlay, EStore::ruStore}},
        {"python-numbers", "Python numbers", "Pyt", both, false, std::set{EStore::appStore, EStore::googlePlay}},
        {"volumes", "Astro", "Ast1", {NumberKind::volume}, false, std::set{EStore::googlePlay}},
        {"file:1", "Astro", "Ast2", both, true, std::nullopt},
        {"formula:f1", "  ", "?", {NumberKind::volume}, false, std::nullopt},
        {"formula:f2", "Mine", "Min", {NumberKind::difficulty}, false, std::nullopt},
    };
    // The loop below indexes both lists by i, so the test has to stop here if their sizes differ.
    ASSERT_EQ(choices.size(), std::size(wanted));
    for (std::size_t i = 0; i < choices.size(); ++i) {
        const NumberSourceChoice &choice = choices[i];
        const Want &want = wanted[i];
        SCOPED_TRACE(want.id.toStdString());
        EXPECT_EQ(choice.id, want.id);
        EXPECT_EQ(choice.name, want.name);
        EXPECT_EQ(choice.shortLabel, want.shortLabel);
        EXPECT_EQ(choice.kinds, want.kinds);
        EXPECT_EQ(choice.file, want.file);
        // Both optionals must agree before the stores are read, or an empty coverage would be
        // dereferenced.
        ASSERT_EQ(choice.coverage.has_value(), want.coverage.has_value());
        if (want.coverage) {
            EXPECT_EQ(choice.coverage->stores, *want.coverage);
        }
    }
    // The modules are disposed while the manager and the temporary folder they were loaded from
    // still exist.
    test::awaitTask(manager.disposeModules());
}

} // namespace
} // namespace quorvel

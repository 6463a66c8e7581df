#include "tests/program/first_use_driver.h"

#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QColor>

#include <algorithm>
#include <climits>
#include <optional>

namespace quorvel::test {

namespace {

// Places in the 1280 x 800 window (it has no frame), read off its screenshots.
const QRect skipLabel(1205, 15, 45, 22);
const QRect introText(780, 80, 480, 640); // the intro's text panel with its buttons
const QRect guideHeader(100, 88, 190, 24); // "Setting up Quorvel"
const QRect besideTheCard(405, 470, 10, 20); // black beside the guide's card; the question covers it
const QRect questionButtons(420, 484, 450, 36);
const QPoint back(491, 735);
const QRect backButton(460, 720, 60, 30); // only the daily scan and first app steps have it
const QPoint next(1165, 735);
const QPoint later(1163, 735);
const QRect barEnd(1120, 715, 90, 40);
const QRect sidebarSettings(40, 755, 90, 28);
const QPoint settingsItem(83, 769);
// The settings page: its section's title, the Data sources line, the empty section's
// "From GitHub…".
const QRect sectionTitle(382, 83, 150, 20);
const QPoint sourcesItem(215, 276);
const QPoint fromGitHub(463, 337);
// The catalog dialog: its title strip, its first row, the card's title, its action
// ("Install…"), what the install shows under the card, and the trust question's
// "Trust and install".
const QRect catalogTitle(200, 50, 800, 40);
const QRect firstRowName(222, 248, 100, 14);
const QPoint firstRow(300, 270);
const QRect cardTitle(566, 243, 150, 20);
const QPoint cardAction(1025, 258);
const QRect installArea(566, 310, 500, 160);
const QPoint trustButton(598, 455);
const QRect trustQuestion(420, 330, 440, 140);
const QPoint trustAndInstall(781, 450);
const QPoint fillInSettings(637, 394); // the install's "Fill in its settings"
const QPoint addAnApp(772, 479); // the empty shell's button
const QRect addDialogField(360, 100, 560, 60);
const QRect foundRow(425, 318, 300, 30); // the add dialog's first found app
// The new app's keywords tab: its add line, and the header's "Scan now".
const QPoint addLine(580, 128);
const QPoint scanNowButton(1112, 26);
// The offer after an add, "Find keywords and scan them?": its title and "Not now".
const QRect offerTitle(440, 326, 280, 22);
const QPoint offerNotNow(734, 457);
// The keyword list's rank column on its first row, and the rows' pitch.
const QRect rankCell(860, 246, 50, 20);
const int rowPitch = 42;
// The AI step's "All the settings of the AI", and the line that names the connection
// once it is checked.
const QPoint aiSettingsLink(593, 470);
const QRect aiStepConnected(466, 193, 480, 16);
// The settings' AI section: "Add a connection", the list's "Another OpenAI-compatible
// service", the new connection's address field, "Check" and the result beside it, "Save",
// and the page's close button.
const QPoint addConnection(760, 407);
const QRect connectionChoices(444, 450, 670, 320);
const QPoint otherService(945, 632);
const QRect connectionEditor(444, 440, 670, 140);
const QPoint addressField(850, 506);
const QPoint checkButton(480, 605);
const QRect checkResult(525, 594, 120, 16);
const QPoint saveButton(1079, 605);
const QRect rolesArea(382, 240, 750, 220);
const QPoint closeSettings(1117, 92);
// The install's check by the AI ("Normal risk: …") and its "Install".
const QRect checkVerdict(578, 328, 440, 18);
const QPoint installChecked(1033, 460);

// Text in the colour of success (the accent green) somewhere in the area.
bool greenIn(const QImage &shot, QRect area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = QColor::fromRgb(shot.pixel(x, y));
            if (pixel.green() > 150 && pixel.green() > pixel.red() + 60 && pixel.green() > pixel.blue() + 30)
                return true;
        }
    return false;
}

std::function<bool(const QImage &)> greenAt(QRect area)
{
    return [area](const QImage &shot) { return greenIn(shot, area); };
}

// The accent's filled button in an area: the middle of the pixels of its blue fill.
std::optional<QPoint> accentButtonIn(const QImage &shot, QRect area)
{
    QRect found;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = QColor::fromRgb(shot.pixel(x, y));
            if (pixel.blue() > 220 && pixel.red() < 120 && pixel.green() > 120 && pixel.green() < 190)
                found = found.united(QRect(x, y, 1, 1));
        }
    if (found.width() < 40 || found.height() < 20)
        return std::nullopt;
    return found.center();
}

bool isLabelInk(QRgb pixel)
{
    return qGray(pixel) > 100;
}

// "Without AI": the lowest text at the right of the AI step's card, above its bar.
std::optional<QPoint> withoutAiButton(const QImage &shot)
{
    const QRgb ground = shot.pixel(1195, 690);
    int top = -1;
    int bottom = -1;
    int left = INT_MAX;
    int right = -1;
    for (int y = 690; y >= 200; --y) {
        bool ink = false;
        for (int x = 1040; x <= 1195; ++x) {
            if (shot.pixel(x, y) != ground) {
                ink = true;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        if (ink) {
            bottom = bottom < 0 ? y : bottom;
            top = y;
        } else if (bottom >= 0) {
            break;
        }
    }
    if (bottom < 0)
        return std::nullopt;
    return QPoint((left + right) / 2, (top + bottom) / 2);
}

// The question's "Go on without AI": the right end of the labels in its button row.
std::optional<QPoint> goOnButton(const QImage &shot)
{
    int top = INT_MAX;
    int bottom = -1;
    int right = -1;
    for (int y = questionButtons.top(); y <= questionButtons.bottom(); ++y)
        for (int x = questionButtons.left(); x <= questionButtons.right(); ++x)
            if (isLabelInk(shot.pixel(x, y))) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                right = std::max(right, x);
            }
    if (right < 0)
        return std::nullopt;
    return QPoint(right - 8, (top + bottom) / 2);
}

} // namespace

FirstUseDriver::FirstUseDriver(const XDisplay &display, const QString &home, const QString &shots)
    : m_display(display)
    , m_home(home)
    , m_shots(shots)
    , m_shot(QDir(shots).filePath(QStringLiteral("first_use.png")))
    , m_program(display, QStringLiteral(QUORVEL_PROGRAM), home, m_units.path())
{
    m_placed = !placeWindow(display).isEmpty();
}

bool FirstUseDriver::passIntro()
{
    if (see(inkAt(skipLabel)).isNull())
        return false;
    // Five scenes: "Next" four times, "Get started" on the last; each click waits for the
    // text panel to change (the button is found by its fill, wherever the scene put it).
    for (int scene = 0; scene < 5; ++scene) {
        const QImage shown = settled(inkAt(skipLabel));
        if (shown.isNull())
            return false;
        const std::optional<QPoint> button = accentButtonIn(shown, introText);
        if (!button)
            return false;
        const auto leaves = scene < 4 ? changedAt(shown, introText) : inkAt(guideHeader);
        if (pressUntil(*button, leaves).isNull())
            return false;
    }
    return !settled(inkAt(guideHeader)).isNull();
}

bool FirstUseDriver::goOnWithoutAi()
{
    const QImage step = settled(inkAt(guideHeader));
    if (step.isNull())
        return false;
    const std::optional<QPoint> without = withoutAiButton(step);
    if (!without)
        return false;
    const QImage question = pressUntil(*without, changedAt(step, besideTheCard));
    if (question.isNull())
        return false;
    const std::optional<QPoint> goOn = goOnButton(question);
    return goOn && !pressUntil(*goOn, inkAt(backButton)).isNull();
}

bool FirstUseDriver::connectAiInTheSettings(const QString &address)
{
    const QImage step = settled(inkAt(guideHeader));
    if (step.isNull() || pressUntil(aiSettingsLink, inkAt(sectionTitle)).isNull())
        return false;
    const QImage section = settled(inkAt(sectionTitle));
    if (section.isNull() || pressUntil(addConnection, changedAt(section, connectionChoices)).isNull())
        return false;
    const QImage choices = settled(inkAt(sectionTitle));
    if (choices.isNull() || pressUntil(otherService, changedAt(choices, connectionEditor)).isNull())
        return false;
    clickAt(m_display, addressField);
    typeText(m_display, address);
    // The check lists the service's models: "Works · 1 model" beside the button.
    if (settled().isNull() || pressUntil(checkButton, greenAt(checkResult)).isNull())
        return false;
    const QImage checked = settled(greenAt(checkResult));
    if (checked.isNull())
        return false;
    clickAt(m_display, saveButton);
    if (!spinUntil([&] {
            return settingsValue(QStringLiteral("(.aiSmart.model // \"\") | length > 0")) == QStringLiteral("true");
        }))
        return false;
    // The roles come from the saved connection.
    if (settled(changedAt(checked, rolesArea)).isNull())
        return false;
    save(QStringLiteral("ai_saved"));
    return !pressUntil(closeSettings, greenAt(aiStepConnected)).isNull();
}

bool FirstUseDriver::nextFromTheAiStep()
{
    const QImage step = settled(greenAt(aiStepConnected));
    return !step.isNull() && !pressUntil(next, inkAt(backButton)).isNull();
}

bool FirstUseDriver::passDailyAndLater()
{
    const QImage daily = settled(inkAt(backButton));
    if (daily.isNull() || pressUntil(next, changedAt(daily, barEnd)).isNull())
        return false;
    return !pressUntil(later, inkAt(sidebarSettings)).isNull();
}

bool FirstUseDriver::openCatalog()
{
    if (pressUntil(settingsItem, inkAt(sectionTitle)).isNull())
        return false;
    const QImage general = settled(inkAt(sectionTitle));
    if (general.isNull() || pressUntil(sourcesItem, changedAt(general, sectionTitle)).isNull())
        return false;
    const QImage sources = settled(inkAt(sectionTitle));
    if (sources.isNull() || pressUntil(fromGitHub, changedAt(sources, catalogTitle)).isNull())
        return false;
    return !settled(inkAt(firstRowName)).isNull();
}

bool FirstUseDriver::startFirstModuleInstall()
{
    const QImage list = settled(inkAt(firstRowName));
    if (list.isNull() || pressUntil(firstRow, inkAt(cardTitle)).isNull())
        return false;
    // The card reads its files and README before its action is offered.
    const QImage card = settled(inkAt(cardTitle));
    return !card.isNull() && !pressUntil(cardAction, changedAt(card, installArea)).isNull();
}

bool FirstUseDriver::installCheckedModule()
{
    if (!startFirstModuleInstall())
        return false;
    // With an AI the install waits for its check; a normal risk offers "Install".
    if (settled(greenAt(checkVerdict)).isNull())
        return false;
    clickAt(m_display, installChecked);
    if (!spinUntil([&] { return settingsValue(QStringLiteral(".modules | length")) == QStringLiteral("1"); }))
        return false;
    return !settled(inkAt(installArea)).isNull();
}

bool FirstUseDriver::installFirstModule()
{
    if (!startFirstModuleInstall())
        return false;
    // Without an AI the install stops at the check it could not make: "Trust", then the
    // question before trusting.
    const QImage refused = settled(inkAt(installArea));
    if (refused.isNull() || pressUntil(trustButton, changedAt(refused, trustQuestion)).isNull())
        return false;
    const QImage question = settled(inkAt(trustQuestion));
    if (question.isNull())
        return false;
    clickAt(m_display, trustAndInstall);
    if (!spinUntil([&] { return settingsValue(QStringLiteral(".modules | length")) == QStringLiteral("1"); }))
        return false;
    return !settled(inkAt(installArea)).isNull();
}

bool FirstUseDriver::setModuleSetting(const QString &value)
{
    const QImage done = settled(inkAt(installArea));
    if (done.isNull() || pressUntil(fillInSettings, changedAt(done, catalogTitle)).isNull())
        return false;
    // The module's row, its empty field holding the keyboard.
    typeText(m_display, value);
    pressKey(m_display, QStringLiteral("Return"));
    if (!spinUntil([&] { return settingsValue(QStringLiteral(".moduleSettings")).contains(value); }))
        return false;
    save(QStringLiteral("setting_typed"));
    // Escape closes the page: the shell as it was.
    pressKey(m_display, QStringLiteral("Escape"));
    return !settled(inkAt(sidebarSettings)).isNull();
}

bool FirstUseDriver::addAppByLink(const QString &link)
{
    const QImage shell = settled(inkAt(sidebarSettings));
    if (shell.isNull() || pressUntil(addAnApp, changedAt(shell, addDialogField)).isNull())
        return false;
    typeText(m_display, link);
    pressKey(m_display, QStringLiteral("Return"));
    // The one app the link names, tracked as the user's own.
    const QImage found = see(inkAt(foundRow));
    if (found.isNull())
        return false;
    clickAt(m_display, foundRow.center());
    if (!spinUntil([&] { return !databaseValue(QStringLiteral("select id from d_b_app_items")).isEmpty(); }))
        return false;
    // The app's page, and over it the offer to find its keywords.
    return !settled(inkAt(offerTitle)).isNull();
}

bool FirstUseDriver::addKeywords(const QString &phrases)
{
    const int wanted = int(phrases.split(QLatin1Char(',')).size());
    // "Not now": the user types their own phrases into the empty app's add line.
    const QImage offer = settled(inkAt(offerTitle));
    if (offer.isNull() || pressUntil(offerNotNow, [](const QImage &now) { return !inkAt(offerTitle)(now); }).isNull())
        return false;
    clickAt(m_display, addLine);
    typeText(m_display, phrases);
    pressKey(m_display, QStringLiteral("Return"));
    const QString count = QStringLiteral("select count(*) from d_b_keyword_items");
    if (!spinUntil([&] { return databaseValue(count) == QString::number(wanted); }))
        return false;
    return !settled().isNull();
}

bool FirstUseDriver::scanNow(int phrases)
{
    if (settled().isNull())
        return false;
    clickAt(m_display, scanNowButton);
    // Each phrase's search results stored once the scan has read them.
    const QString stored = QStringLiteral("select count(*) from d_b_snapshot_items");
    return spinUntil([&] { return databaseValue(stored).toInt() >= phrases; });
}

bool FirstUseDriver::ranksShown(int rows)
{
    // A rank is drawn in the rank column in the colour of a good place; "…" (not scanned
    // yet) and "—" (not found) are grey.
    const auto ranked = [rows](const QImage &now) {
        for (int row = 0; row < rows; ++row)
            if (!greenIn(now, rankCell.translated(0, row * rowPitch)))
                return false;
        return true;
    };
    return !settled(ranked).isNull();
}

QString FirstUseDriver::databaseValue(const QString &query) const
{
    return sqliteShell(QDir(m_home).filePath(QStringLiteral("quorvel_app_db.sqlite")), query);
}

QString FirstUseDriver::settingsValue(const QString &filter) const
{
    QProcess process;
    process.start(QStringLiteral("jq"),
                  {QStringLiteral("-c"), filter, QDir(m_home).filePath(QStringLiteral("settings.json"))});
    process.waitForFinished(20000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

std::string FirstUseDriver::ending() const
{
    if (alive())
        return {};
    if (m_program.exitStatus() == QProcess::CrashExit)
        return " (the program crashed)";
    return " (the program ended with " + std::to_string(m_program.exitCode()) + ")";
}

QImage FirstUseDriver::see(const std::function<bool(const QImage &)> &probe, std::chrono::milliseconds limit)
{
    QImage seen;
    spinUntil(
        [&] {
            if (!alive())
                return true;
            const QImage now = screenshot(m_display, m_shot);
            if (now.isNull() || !probe(now))
                return false;
            seen = now;
            return true;
        },
        limit);
    return alive() ? seen : QImage();
}

QImage FirstUseDriver::settled(const std::function<bool(const QImage &)> &probe)
{
    QImage last;
    return see([&](const QImage &now) { return probe(now) && (now == last || (last = now, false)); });
}

QImage FirstUseDriver::pressUntil(QPoint at, const std::function<bool(const QImage &)> &probe)
{
    for (int attempt = 0; attempt < 3 && alive(); ++attempt) {
        clickAt(m_display, at);
        if (!see(probe, std::chrono::seconds(10)).isNull())
            return settled(probe);
    }
    return QImage();
}

void FirstUseDriver::save(const QString &name)
{
    screenshot(m_display, m_shot).save(QDir(m_shots).filePath(QStringLiteral("first_use_%1.png").arg(name)));
}

bool FirstUseDriver::step(const QString &name, const std::function<bool()> &run)
{
    QElapsedTimer timer;
    timer.start();
    const bool done = run();
    m_times.append({name, timer.elapsed()});
    save(done ? name : name + QStringLiteral("_failed"));
    return done;
}

QString FirstUseDriver::timesReport() const
{
    QString report;
    for (const auto &[name, ms] : m_times)
        report += QStringLiteral("%1: %2 ms\n").arg(name).arg(ms);
    report += QStringLiteral("total: %1 ms\n").arg(totalMs());
    return report;
}

qint64 FirstUseDriver::totalMs() const
{
    qint64 total = 0;
    for (const auto &[name, ms] : m_times)
        total += ms;
    return total;
}

} // namespace quorvel::test

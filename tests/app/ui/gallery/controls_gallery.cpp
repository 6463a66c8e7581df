/*
 * Keeps one table from piece name to its states and a builder, and answers the three public
 * functions from it. A builder sets what the control's constructor or options can express, while
 * hover and keyboard focus are left on the control as properties, for the window to act on once it
 * is shown. An unknown piece gives an empty list of states or a null widget, and a state a builder
 * does not compare against gives the plain form.
 */
#include "tests/app/ui/gallery/controls_gallery.h"

#include "app/ui/controls/count_chip.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/controls/round_icon_button.h"
#include "app/ui/controls/sortable_header.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/controls/toggle_switch.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/marks/busy_spinner.h"
#include "app/ui/marks/empty_states.h"
#include "app/ui/marks/hover_hint.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <functional>
#include <map>

namespace quorvel {

namespace {

// The states every clickable control shows; an error state only where a control has one.
const QStringList activeStates = {QStringLiteral("rest"), QStringLiteral("hover"), QStringLiteral("focus")};
// Built from activeStates, so it must stay below it: constants of one file are initialised in the
// order they are written.
const QStringList pressableStates = activeStates + QStringList{QStringLiteral("disabled")};

// Marks the control for the state the window gives it once shown, and disables it now.
QWidget *inState(QWidget *control, const QString &state)
{
    // Only the three names compared here change anything. "selected" or "on" sets both properties
    // to false and leaves the control enabled, so a builder can pass its state on without sorting
    // it first.
    control->setProperty("galleryHover", state == QLatin1String("hover"));
    control->setProperty("galleryKeyboardFocus", state == QLatin1String("focus"));
    control->setEnabled(state != QLatin1String("disabled"));
    return control;
}

QWidget *centredRow(std::initializer_list<QWidget *> pieces)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setSpacing(16);
    // Stretch on both sides takes the spare width, so the pieces stay together in the middle
    // instead of being spread over the row.
    layout->addStretch();
    for (QWidget *piece : pieces)
        layout->addWidget(piece);
    layout->addStretch();
    return row;
}

// The row on the plain ground under the backdrop's bands: a faint hover highlight (a
// few percent of white or black) shows there, where over the bright bands it would not.
QWidget *belowBands(QWidget *row)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch comes before the row and so pushes it to the bottom edge of the column.
    layout->addStretch();
    layout->addWidget(row);
    return column;
}

using Builder = std::function<QWidget *(const QString &state)>;

// Built on the first call and shared by the later ones, so iterators into it stay valid. The map
// orders pieces by name, and controlsGalleryPieces() therefore lists them alphabetically, not in
// the order written below.
const std::map<QString, std::pair<QStringList, Builder>> &table()
{
    static const std::map<QString, std::pair<QStringList, Builder>> pieces = {
        {QStringLiteral("pill-button"),
         {pressableStates + QStringList{QStringLiteral("selected"), QStringLiteral("filled")},
          [](const QString &state) -> QWidget * {
              PillButtonOptions options;
              // One state name sets at most one of the two options; "rest", "hover", "focus" and
              // "disabled" leave both false.
              options.selected = state == QLatin1String("selected");
              options.filled = state == QLatin1String("filled");
              return centredRow({inState(new PillButton(
                                             QStringLiteral("Add keywords"), [] {}, options),
                                         state)});
          }}},
        // The switch has no disabled form; its hover outline shows on the off track, where
        // it tells from the rest.
        {QStringLiteral("toggle-switch"),
         {{QStringLiteral("off"), QStringLiteral("on"), QStringLiteral("hover"), QStringLiteral("focus")},
          [](const QString &state) -> QWidget * {
              // The focus state is drawn on a switched-on toggle and hover on a switched-off one,
              // so "on" is true for two of the four names.
              const bool on = state == QLatin1String("on") || state == QLatin1String("focus");
              auto *toggle = new ToggleSwitch(on, [](bool) {});
              return centredRow({inState(toggle, state)});
          }}},
        // Chips and column headers are never disabled and have no disabled form.
        {QStringLiteral("count-chip"),
         {activeStates + QStringList{QStringLiteral("selected")},
          [](const QString &state) -> QWidget * {
              auto *chip = new CountChip(AppIcon::search, QStringLiteral("12 in the top ten"), QColor(0xFF3DD598),
                                         state == QLatin1String("selected"), [] {});
              return centredRow({inState(chip, state)});
          }}},
        {QStringLiteral("round-icon-button"),
         {pressableStates + QStringList{QStringLiteral("accent")},
          [](const QString &state) -> QWidget * {
              auto *button = new RoundIconButton(
                  AppIcon::plus, QString(), [] {}, state == QLatin1String("accent"));
              return belowBands(centredRow({inState(button, state)}));
          }}},
        {QStringLiteral("square-icon-button"),
         {pressableStates,
          [](const QString &state) -> QWidget * {
              return centredRow({inState(new SquareIconButton(
                                             AppIcon::settings, QString(), [] {}, 32),
                                         state)});
          }}},
        {QStringLiteral("sortable-header"),
         {activeStates + QStringList{QStringLiteral("ascending"), QStringLiteral("descending")},
          [](const QString &state) -> QWidget * {
              // "ascending" gives active true and the direction true, "descending" gives true and
              // false. The resting, hovered and focused headers are inactive, with the direction
              // false as well.
              const bool active = state == QLatin1String("ascending") || state == QLatin1String("descending");
              auto *header =
                  new SortableHeader(QStringLiteral("Volume"), active, state == QLatin1String("ascending"), [] {});
              return centredRow({inState(header, state)});
          }}},
        {QStringLiteral("hover-hint"),
         {{QStringLiteral("text"), QStringLiteral("parts")},
          [](const QString &state) -> QWidget * {
              auto *target = new PillButton(QStringLiteral("Volume"), [] {});
              // The hint is built round the target and is not put in a layout; just the target
              // goes into the column below.
              auto *hint = new HoverHint(target, QStringLiteral("Search volume"),
                                         QStringLiteral("How often people search for the phrase"));
              if (state == QLatin1String("parts")) {
                  // "text" keeps the title and sentence passed above, while "parts" hands over a
                  // function that makes the whole content when it is called.
                  hint->setContent([] {
                      HintContent content;
                      content.title = QStringLiteral("Volume 62");
                      content.subtitle = QStringLiteral("From the built-in estimate");
                      content.bullets = {QStringLiteral("Module \u201cvolumes\u201d: 58"),
                                         QStringLiteral("Formula \u201cblend\u201d: 60")};
                      content.firstBulletEmphasised = true;
                      content.heading = QStringLiteral("Why");
                      content.headingBullets = {QStringLiteral("Ranked 4th for 30 days")};
                      return content;
                  });
              }
              // Set in both states, without inState(), because the hint opens from the pointer
              // resting on its target: the window sends the enter event to widgets with this
              // property.
              target->setProperty("galleryHover", true);
              auto *column = new QWidget;
              auto *layout = new QVBoxLayout(column);
              layout->addWidget(centredRow({target}));
              // Holds the target at the top of the window and leaves the space under it free.
              layout->addStretch();
              return column;
          }}},
        {QStringLiteral("icon-tile"),
         {{QStringLiteral("default"), QStringLiteral("coloured")},
          [](const QString &state) -> QWidget * {
              // An empty optional asks for no colour at all, which differs from passing some
              // default colour. Both tile sizes get the same choice, so one drawing compares them.
              const std::optional<QRgb> colour =
                  state == QLatin1String("coloured") ? std::optional<QRgb>(0xFF4F9BFF) : std::nullopt;
              return centredRow({new IconTile(AppIcon::search, 48, colour), new IconTile(AppIcon::folder, 28, colour)});
          }}},
        {QStringLiteral("busy-spinner"),
         {{QStringLiteral("running")},
          [](const QString &) -> QWidget * {
              return centredRow({new BusySpinner(16), new BusySpinner(32)});
          }}},
    };
    return pieces;
}

} // namespace

QStringList controlsGalleryPieces()
{
    QStringList names;
    for (const auto &[name, entry] : table())
        names << name;
    return names;
}

QStringList controlsGalleryStates(const QString &piece)
{
    const auto found = table().find(piece);
    return found == table().end() ? QStringList() : found->second.first;
}

QWidget *buildControlsGalleryPiece(const QString &piece, const QString &state)
{
    const auto found = table().find(piece);
    // The state is not checked here: look_gallery compares it with the piece's list before it
    // calls. The widget comes back without a parent, and the layout it is added to makes its
    // window the owner.
    return found == table().end() ? nullptr : found->second.second(state);
}

} // namespace quorvel

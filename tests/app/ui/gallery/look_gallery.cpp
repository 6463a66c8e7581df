// look_gallery list | draw PIECE[:STATE] THEME OUT.png [WxH] | all DIR
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/button_group.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/controls/dropdown_pill.h"
#include "app/ui/controls/fade_stack.h"
#include "app/ui/controls/grid_table.h"
#include "app/ui/controls/menu_button.h"
#include "app/ui/controls/notice_bar.h"
#include "app/core/settings/notice_service.h"
#include "app/ui/controls/segmented_choice.h"
#include "app/ui/core/surface_markers.h"
#include "app/ui/root/app_frame.h"
#include "app/ui/root/root_view.h"
#include "app/ui/core/value_builder.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/control_fill.h"
#include "app/ui/glass/frosted_glass.h"
#include "app/ui/glass/glass_surface.h"
#include "app/ui/glass/menu_surface.h"
#include "app/ui/glass/pill_text_field.h"
#include "app/ui/glass/surface_panel.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/marks/divider.h"
#include "app/ui/marks/drag_label.h"
#include "app/ui/marks/empty_states.h"
#include "app/ui/marks/legend_chip.h"
#include "app/ui/marks/logo_mark.h"
#include "app/ui/marks/menu_entry_clip.h"
#include "app/ui/marks/metric_tile.h"
#include "app/ui/marks/placeholders.h"
#include "app/ui/marks/score_gauge.h"
#include "app/ui/marks/task_progress_row.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/animation.h"
#include "app/ui/core/app_style.h"
#include "app/core/util/clock.h"
#include "app/ui/plots/chart_tooltip.h"
#include "app/ui/plots/pointer_arrow_painter.h"
#include "app/ui/plots/score_painters.h"
#include "app/ui/plots/sparkline_painter.h"
#include "tests/app/ui/gallery/controls_gallery.h"
#include "tests/app/ui/gallery/keyword_gallery.h"
#include "tests/app/ui/gallery/settings_gallery.h"
#include "tests/app/ui/gallery/shell_gallery.h"
#include "tests/app/ui/gallery/plot_gallery.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QDir>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QPainter>
#include <QSet>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>

using namespace quorvel;

namespace {

// The same busy backdrop under every piece: colour bands, a circle and some text, so glass
// has something to blur and saturate.
class Backdrop : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The order of painting matters: ground, bands, circle, text, each over the one before.
        // The ground comes from the theme installed on this window, so the backdrop changes with
        // the theme while the bands keep their colours.
        p.fillRect(rect(), paletteBackground(this));
        const QColor bands[] = {QColor(0x3857F6), QColor(0xFB923C), QColor(0x3DD598), QColor(0xA78BFA)};
        // The bands share the width in whole pixels and fill the middle third of the height. In a
        // window of 800 x 600 each is 200 wide and 200 high and starts at y = 200; the circle,
        // centred at (560, 180) with a radius of 108, reaches from 72 to 288 and so crosses their
        // upper edge.
        const int w = width() / 4;
        for (int i = 0; i < 4; ++i)
            p.fillRect(i * w, height() / 3, w, height() / 3, bands[i]);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0xFACC15));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(width() * 0.7, height() * 0.3), height() * 0.18, height() * 0.18);
        p.setPen(paletteText(this));
        p.drawText(rect().adjusted(12, 8, -12, -8), Qt::AlignTop | Qt::AlignLeft,
                   QStringLiteral("Backdrop 0123456789"));
    }
};

QLabel *label(const QString &text)
{
    auto *l = new QLabel(text);
    l->setAlignment(Qt::AlignCenter);
    // The minimum keeps a short text from shrinking the surface around it to almost nothing. The
    // label has no parent yet; the widget or layout that takes it becomes its owner.
    l->setMinimumSize(40, 20);
    return l;
}

// A box that runs a painter over its whole area.
class PainterBox : public QWidget
{
public:
    // The function is kept for as long as the box lives and runs on every repaint, long after the
    // builder that made it has returned. What it captures must therefore be held by value or live
    // at least as long as the box.
    PainterBox(QSize size, std::function<void(QPainter &, const QWidget *)> paint) : m_paint(std::move(paint))
    {
        setFixedSize(size);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The box hands itself over so that a painter can look up palette colours at paint time.
        // While a builder runs, its piece has no parent and does not belong to the themed window
        // yet.
        m_paint(p, this);
    }

private:
    std::function<void(QPainter &, const QWidget *)> m_paint;
};

// Centres a piece of its own size.
QWidget *centred(QWidget *piece)
{
    auto *holder = new QWidget;
    auto *layout = new QHBoxLayout(holder);
    // The stretches take up spare width only. In height the piece follows its own size policy, so
    // pieces with a fixed size are not pulled out of shape.
    layout->addStretch();
    layout->addWidget(piece);
    layout->addStretch();
    return holder;
}

using Builder = std::function<QWidget *(const QString &state)>;

// The first name in each list of states is the one drawn when the command names none, so the order
// inside a list matters and no list may be empty: buildWindow() takes the first entry without
// asking. allPieces() copies this table and adds the other galleries to it.
const std::map<QString, std::pair<QStringList, Builder>> &pieces()
{
    static const std::map<QString, std::pair<QStringList, Builder>> table = {
        {QStringLiteral("surface-panel"),
         {{QStringLiteral("plain"), QStringLiteral("blurred"), QStringLiteral("inside-glass")},
          [](const QString &state) -> QWidget * {
              SurfacePanel::Options options;
              options.padding = QMargins(16, 14, 16, 14);
              options.blurred = state == QLatin1String("blurred");
              options.lightThemeBorder = true;
              if (state == QLatin1String("inside-glass")) {
                  // The glass gets an empty widget as its content and the panel goes into that
                  // widget's layout, so the panel lies on the glass and not beside it. The margins
                  // of 24 leave a rim of bare glass visible round the panel.
                  auto *frosted = new FrostedGlass(new QWidget);
                  frosted->setShape(SurfaceShape::rounded(22));
                  frosted->setBlurSigma(10);
                  frosted->setTint(0x9E2C2C2C);
                  auto *layout = new QVBoxLayout(frosted->child());
                  layout->setContentsMargins(24, 24, 24, 24);
                  layout->addWidget(new SurfacePanel(label(QStringLiteral("Panel inside glass")), options));
                  return frosted;
              }
              return new SurfacePanel(label(QStringLiteral("Panel")), options);
          }}},
        {QStringLiteral("frosted-glass"),
         {{QStringLiteral("dialog"), QStringLiteral("menu")},
          [](const QString &state) -> QWidget * {
              // The two states share border and shadows and differ in corner radius, blur and
              // tint, which all hang on this one flag.
              const bool menu = state == QLatin1String("menu");
              auto *frosted = new FrostedGlass(label(menu ? QStringLiteral("Menu") : QStringLiteral("Dialog")));
              frosted->setShape(SurfaceShape::rounded(menu ? 14 : 22));
              frosted->setBlurSigma(menu ? 6 : 10);
              frosted->setTint(menu ? 0x732C2C2C : 0x9E2C2C2C);
              frosted->setBorder(0x1FFFFFFF);
              frosted->setShadows(popoverShadows(true));
              return frosted;
          }}},
        {QStringLiteral("glass-surface"),
         {{QStringLiteral("panel"), QStringLiteral("control"), QStringLiteral("controlOn"), QStringLiteral("bar")},
          [](const QString &state) -> QWidget * {
              QvGlassKind kind = QvGlassKind::panel;
              if (state == QLatin1String("control"))
                  kind = QvGlassKind::control;
              else if (state == QLatin1String("controlOn"))
                  kind = QvGlassKind::controlOn;
              else if (state == QLatin1String("bar"))
                  kind = QvGlassKind::bar;
              // Just the panel has rounded corners; the bar and both controls are pills. The flag
              // passed next is true for the panel and the bar and false for the two controls. The
              // text is taken from the kind itself, so each drawing names what it shows.
              const SurfaceShape shape = kind == QvGlassKind::panel ? SurfaceShape::rounded(18) : SurfaceShape::pill();
              return new GlassSurface(kind, shape, kind == QvGlassKind::panel || kind == QvGlassKind::bar,
                                      label(QString::fromLatin1(glassKindText(kind))));
          }}},
        {QStringLiteral("control-fill"),
         {{QStringLiteral("off"), QStringLiteral("on")},
          [](const QString &state) -> QWidget * {
              return new ControlFill(label(QStringLiteral("Control")), SurfaceShape::pill(),
                                     state == QLatin1String("on"));
          }}},
        {QStringLiteral("text-field"),
         {{QStringLiteral("rest"), QStringLiteral("focused"), QStringLiteral("error"), QStringLiteral("focused-error"),
           QStringLiteral("pill")},
          [](const QString &state) -> QWidget * {
              auto *field = new TextField;
              field->setPlaceholderText(QStringLiteral("Search keywords"));
              // State names are matched by their parts: "error" and "focused-error" both contain
              // the first word, "focused" and "focused-error" both start with the second. A new
              // state whose name holds either word takes on that behaviour as well.
              field->setError(state.contains(QLatin1String("error")));
              // The field is not in a window yet and cannot hold the focus, so the wish is left as
              // a property and buildWindow() carries it out after the window is shown. This one
              // gives plain focus; "galleryKeyboardFocus" gives it as the Tab key would.
              field->setProperty("galleryFocus", state.startsWith(QLatin1String("focused")));
              if (state == QLatin1String("pill"))
                  return new PillTextField(field);
              return field;
          }}},
        {QStringLiteral("legend-chip"),
         {{QStringLiteral("plain"), QStringLiteral("selected"), QStringLiteral("tappable")},
          [](const QString &state) -> QWidget * {
              // Stays an empty function, not one that does nothing, unless the state is
              // "tappable": the chip can tell the two apart. The second argument below is true for
              // "selected" and for "tappable", so the tappable chip is drawn selected too.
              std::function<void()> tap;
              if (state == QLatin1String("tappable"))
                  tap = [] {};
              return centred(new SeriesLegendChip({QStringLiteral("App Store US"), 0xFF4F9BFF},
                                                  state != QLatin1String("plain"), QStringLiteral("Hide"), tap));
          }}},
        {QStringLiteral("score-gauge"),
         {{QStringLiteral("volume"), QStringLiteral("difficulty"), QStringLiteral("range"), QStringLiteral("none")},
          [](const QString &state) -> QWidget * {
              // "none" passes no value at all, "range" passes both ends, 40 and 60, and the two
              // remaining states pass one value with an empty second end.
              if (state == QLatin1String("none"))
                  return centred(new ScoreGauge(QvMetricKind::volume, std::nullopt, std::nullopt, 0xFF3DD598, 26));
              if (state == QLatin1String("range"))
                  return centred(new ScoreGauge(QvMetricKind::difficulty, 40, 60, 0xFFFB923C, 26));
              const bool volume = state == QLatin1String("volume");
              return centred(new ScoreGauge(volume ? QvMetricKind::volume : QvMetricKind::difficulty, volume ? 72 : 35,
                                            std::nullopt, volume ? 0xFF3DD598 : 0xFFFF5F5F, 26));
          }}},
        {QStringLiteral("ring-gauge"),
         {{QStringLiteral("72"), QStringLiteral("0")},
          [](const QString &state) -> QWidget * {
              const double value = state.toDouble() / 100;
              return centred(new PainterBox({108, 108}, [value](QPainter &p, const QWidget *w) {
                  RingGaugePainter{value, paletteScoreHigh(w).rgba(), paletteFill(w).rgba()}.paint(p, {108, 108});
              }));
          }}},
        {QStringLiteral("sparkline"),
         {{QStringLiteral("runs"), QStringLiteral("single")},
          [](const QString &state) -> QWidget * {
              // "runs" has a gap after its first value, which leaves a lone point followed by a
              // run of six; "single" has a value on the last place alone.
              SeriesValues values = state == QLatin1String("single")
                  ? SeriesValues{std::nullopt, std::nullopt, 12}
                  : SeriesValues{10, std::nullopt, 12, 13, 9, 7, 8, 4};
              // This box is not placed in the window; it serves as the source of the painter and
              // its size. The painter is drawn three times as large, and 84 x 22 times 3 is the
              // 252 x 66 of the box around it, so the two sizes must change together.
              auto *box = new SparklineBox(values, 0xFF4F9BFF, {84, 22});
              return centred(new PainterBox({252, 66}, [box](QPainter &p, const QWidget *) {
                  p.scale(3, 3);
                  box->painter().paint(p, box->size());
              }));
          }}},
        {QStringLiteral("tag-badge"),
         {{QStringLiteral("default"), QStringLiteral("target")},
          [](const QString &state) -> QWidget * {
              return centred(state == QLatin1String("target") ? new TagBadge(QStringLiteral("Target"), 0xFF4F9BFF)
                                                              : new TagBadge(QStringLiteral("Hidden")));
          }}},
        {QStringLiteral("table-skeleton"),
         {{QStringLiteral("loading")},
          [](const QString &) -> QWidget * { return new SurfacePanel(new TableSkeleton); }}},
        {QStringLiteral("menu-surface"),
         {{QStringLiteral("open")},
          [](const QString &) -> QWidget * {
              auto *rows = new QWidget;
              auto *layout = new QVBoxLayout(rows);
              for (const char *text : {"Rename", "Move to folder", "Delete"})
                  layout->addWidget(new QLabel(QString::fromLatin1(text)));
              return new MenuSurface(rows);
          }}},
        {QStringLiteral("metric-tile"),
         {{QStringLiteral("default"), QStringLiteral("coloured"), QStringLiteral("long-title")},
          [](const QString &state) -> QWidget * {
              const bool coloured = state == QLatin1String("coloured");
              const QString title = state == QLatin1String("long-title")
                  ? QStringLiteral("Keywords in the top ten of every market we follow")
                  : QStringLiteral("Top ten");
              auto *tile =
                  new MetricTile(title, QStringLiteral("Keywords ranked 1 to 10"), QStringLiteral("1,284"),
                                 coloured ? std::optional<QRgb>(0xFF3DD598) : std::nullopt, AppIcon::showChart);
              // With a fixed width the long title has to fit into the tile. Without it the tile
              // could grow with its text and the state would show nothing special.
              tile->setFixedWidth(240);
              auto *column = new QWidget;
              auto *layout = new QVBoxLayout(column);
              layout->addWidget(tile);
              layout->addStretch();
              return centred(column);
          }}},
        {QStringLiteral("task-progress"),
         {{QStringLiteral("running"), QStringLiteral("spinner"), QStringLiteral("overfull"), QStringLiteral("icon")},
          [](const QString &state) -> QWidget * {
              // Left empty for "spinner", where the share of work done is unknown. "overfull"
              // passes 1.7, beyond the range of 0 to 1, to show what the row makes of more work
              // done than planned.
              std::optional<double> fraction;
              if (state == QLatin1String("running") || state == QLatin1String("icon"))
                  fraction = 0.42;
              else if (state == QLatin1String("overfull"))
                  fraction = 1.7;
              const std::optional<AppIcon> icon =
                  state == QLatin1String("icon") ? std::optional(AppIcon::search) : std::nullopt;
              auto *row =
                  new TaskProgressRow(QStringLiteral("Scanning 128 of 304 keywords"), QStringLiteral("Whole-app scan"),
                                      fraction, icon, QStringLiteral("Stop"), [] {});
              row->setFixedWidth(300);
              return centred(row);
          }}},
        {QStringLiteral("drag-label"),
         {{QStringLiteral("folder"), QStringLiteral("long")},
          [](const QString &state) -> QWidget * {
              auto *icon = new PainterBox({18, 18}, [](QPainter &p, const QWidget *w) {
                  paintIcon(p, AppIcon::folder, QRectF(0, 0, 18, 18), paletteTextSecondary(w));
              });
              const QString text = state == QLatin1String("long")
                  ? QStringLiteral("Competitors in the German and Austrian stores")
                  : QStringLiteral("Rivals");
              auto *holder = new QWidget;
              // The holder has no layout, so nothing gives it a size of its own; the minimum makes
              // room for the label. followPointer() then places the label as if the pointer stood
              // at (40, 60).
              holder->setMinimumSize(280, 120);
              // From here to the end of the builder this name hides the label() function above.
              auto *label = new DragLabel(icon, text, holder);
              label->followPointer(QPoint(40, 60));
              return holder;
          }}},
        {QStringLiteral("divider"),
         {{QStringLiteral("default")},
          [](const QString &) -> QWidget * {
              auto *rows = new QWidget;
              auto *layout = new QVBoxLayout(rows);
              layout->addWidget(label(QStringLiteral("Above")));
              layout->addWidget(new Divider);
              layout->addWidget(label(QStringLiteral("Below")));
              return new MenuSurface(rows);
          }}},
        {QStringLiteral("menu-entry-clip"),
         {{QStringLiteral("hovered")},
          [](const QString &) -> QWidget * {
              auto *rows = new QWidget;
              auto *layout = new QVBoxLayout(rows);
              layout->setContentsMargins(0, 0, 0, 0);
              for (const char *text : {"Rename", "Move to folder", "Delete"}) {
                  const bool hovered = QLatin1String(text) == QLatin1String("Move to folder");
                  // The text is captured as a pointer, which holds because it points to a string
                  // literal and those last as long as the program.
                  auto *entry = new PainterBox({200, 32}, [text, hovered](QPainter &p, const QWidget *w) {
                      if (hovered)
                          p.fillRect(w->rect(), paletteSelectedFill(w));
                      p.setPen(paletteText(w));
                      p.drawText(w->rect().adjusted(10, 0, 0, 0), Qt::AlignVCenter, QString::fromLatin1(text));
                  });
                  // Loosens the fixed size the box gave itself: 200 stays the least width, the
                  // upper limit goes, and the height remains 32. The entries can then fill the
                  // whole width of the menu, and the painter follows through the box's rectangle.
                  entry->setMinimumSize(200, 32);
                  entry->setMaximumSize(QWIDGETSIZE_MAX, 32);
                  layout->addWidget(new MenuEntryClip(entry));
              }
              layout->addStretch();
              return new MenuSurface(rows);
          }}},
        {QStringLiteral("menu-button"),
         {{QStringLiteral("closed"), QStringLiteral("open"), QStringLiteral("open-current")},
          [](const QString &state) -> QWidget * {
              auto *text = label(QStringLiteral("Sort by rank"));
              text->setMinimumSize(110, 28);
              MenuOptions options;
              // Names one of the entries made below, so the menu opens with a current one. In the
              // other states it is left as the options have it.
              if (state == QLatin1String("open-current"))
                  options.current = QStringLiteral("Volume");
              auto *button = new MenuButton(
                  text,
                  [] {
                      QList<MenuEntry> entries;
                      for (const char *name : {"Rank", "Volume", "Difficulty", "Name"})
                          entries.append({QString::fromLatin1(name), QString::fromLatin1(name)});
                      return entries;
                  },
                  [](const QVariant &) {}, options);
              // The menu is opened by a click once the window is shown, as it would be in use, not
              // by the builder. buildWindow() clicks pressable controls that carry this property
              // with a true value.
              button->setProperty("galleryClick", state != QLatin1String("closed"));
              auto *holder = new QWidget;
              auto *layout = new QVBoxLayout(holder);
              // The button sits in the top left corner and the stretch below keeps it there, so
              // the rest of the window is free for the menu.
              layout->addWidget(button, 0, Qt::AlignLeft | Qt::AlignTop);
              layout->addStretch();
              return holder;
          }}},
        {QStringLiteral("segmented-choice"),
         {{QStringLiteral("wide"), QStringLiteral("middle"), QStringLiteral("narrow"), QStringLiteral("labels")},
          [](const QString &state) -> QWidget * {
              QList<SegmentOption> options;
              const std::pair<const char *, AppIcon> items[] = {
                  {"Table", AppIcon::search}, {"Chart", AppIcon::showChart}, {"Folders", AppIcon::folder}};
              for (const auto &[text, icon] : items) {
                  SegmentOption option{QString::fromLatin1(text), QString::fromLatin1(text), icon};
                  if (state == QLatin1String("labels"))
                      option.icon.reset();
                  options.append(option);
              }
              auto *row = new SegmentedChoice(options, QStringLiteral("Chart"), [](const QVariant &) {});
              QStringList labels;
              for (const SegmentOption &option : options)
                  labels.append(option.label);
              // Measured from the same labels the row shows, so the widths follow the font. Each
              // state then gives the row exactly one of the three measured widths; "labels" takes
              // the wide one and differs by having no icons.
              const ChoiceStripWidths widths = measureChoiceStrip(nullptr, labels, true);
              const double width = state == QLatin1String("middle") ? widths.middle
                  : state == QLatin1String("narrow")                ? widths.narrow
                                                                    : widths.wide;
              // The row is wider than its strip by the halo margin on both sides. Without adding
              // it twice the strip would get less than the width just measured and could fall into
              // the next narrower form.
              row->setFixedWidth(int(width) + 2 * PressableControl::haloMargin);
              return centred(row);
          }}},
        {QStringLiteral("button-group"),
         {{QStringLiteral("plain"), QStringLiteral("inverted")},
          [](const QString &state) -> QWidget * {
              // An icon alone, an icon with a text, and a text alone, so the drawing shows the
              // three kinds next to each other. Each of the two flags is on in one button.
              QList<QWidget *> items{
                  new GroupButton({AppIcon::search, std::nullopt, QString(), false, false, QStringLiteral("Search")},
                                  [] {}),
                  new GroupButton({AppIcon::folder, std::nullopt, QStringLiteral("Folder"), false, true, QString()},
                                  [] {}),
                  new GroupButton({std::nullopt, std::nullopt, QStringLiteral("Sort"), true, false, QString()}, [] {}),
              };
              return centred(new ButtonGroup(items, state == QLatin1String("inverted")));
          }}},
        {QStringLiteral("dropdown-pill"),
         {{QStringLiteral("closed"), QStringLiteral("open")},
          [](const QString &state) -> QWidget * {
              QList<MenuEntry> entries;
              for (const char *name : {"United States", "Germany", "Japan", "Brazil"})
                  entries.append({QString::fromLatin1(name), QString::fromLatin1(name)});
              auto *pill = new DropdownPill(QStringLiteral("Germany"), QStringLiteral("Germany"), entries,
                                            [](const QVariant &) {});
              pill->setProperty("galleryClick", state == QLatin1String("open"));
              auto *holder = new QWidget;
              auto *layout = new QVBoxLayout(holder);
              layout->addWidget(pill, 0, Qt::AlignLeft | Qt::AlignTop);
              layout->addStretch();
              return holder;
          }}},
        {QStringLiteral("text-dialog"),
         {{QStringLiteral("empty"), QStringLiteral("typed")},
          [](const QString &state) -> QWidget * {
              auto *holder = new QWidget;
              auto *layout = new QVBoxLayout(holder);
              const QString text = state == QLatin1String("typed") ? QStringLiteral("Summer sale") : QString();
              // Made without an action first, because the action needs the pointer to this very
              // button, and that exists after the constructor has returned.
              auto *open = new PillButton(QStringLiteral("Rename"), {});
              open->setAction([open, text] {
                  askForText(open,
                             {QStringLiteral("Rename folder"), QStringLiteral("Give the folder a new name."), text,
                              QStringLiteral("Folder name"), QStringLiteral("Rename"), QStringLiteral("Cancel")});
              });
              // The click in buildWindow() runs the action, so the dialog opens when the button
              // already stands in a shown window. The answer is not used; the open dialog is what
              // gets drawn.
              open->setProperty("galleryClick", true);
              layout->addWidget(open, 0, Qt::AlignLeft | Qt::AlignTop);
              layout->addStretch();
              return holder;
          }}},
        {QStringLiteral("notice"),
         {{QStringLiteral("plain"), QStringLiteral("success"), QStringLiteral("error"), QStringLiteral("long")},
          [](const QString &state) -> QWidget * {
              // The base for all four states: "success" and "error" replace the whole notice,
              // while "long" changes the text and keeps the plain kind and the short time.
              Notice notice{NoticeKind::plain, QStringLiteral("Moved 3 keywords to Travel"), NoticeLength::shortTime};
              if (state == QLatin1String("success"))
                  notice = {NoticeKind::success, QStringLiteral("Copied 12 keywords"), NoticeLength::longTime};
              else if (state == QLatin1String("error"))
                  notice = {NoticeKind::error, QStringLiteral("The store did not answer: timed out after 30 s"),
                            NoticeLength::shortTime};
              else if (state == QLatin1String("long"))
                  notice.text = QStringLiteral("A long notice wraps inside its bar. ").repeated(12);
              // Shown the way the notice host shows it, over the window.
              auto *post = new PillButton(QStringLiteral("Post"), {});
              // The bar is made at the click and not in the builder, since by then the button it
              // is given belongs to the shown window. Both pointer and notice are captured by
              // value, as the builder has long returned.
              post->setAction([post, notice] { (new NoticeBar(post, notice))->show(); });
              post->setProperty("galleryClick", true);
              auto *holder = new QWidget;
              auto *layout = new QVBoxLayout(holder);
              layout->addWidget(post, 0, Qt::AlignLeft | Qt::AlignTop);
              layout->addStretch();
              return holder;
          }}},
        {QStringLiteral("cross-fade"),
         {{QStringLiteral("first"), QStringLiteral("switched")},
          [](const QString &state) -> QWidget * {
              auto *fade = new CrossFadeSwitcher(std::chrono::milliseconds(300));
              fade->setMinimumSize(200, 60);
              // The first switch gives the fade something to start from. For "switched" the second
              // follows at once, and settleAnimations() later moves the clock well past the 300
              // ms, so the drawing shows the end of the fade and not its middle.
              fade->switchTo(QStringLiteral("first"), [] { return label(QStringLiteral("First panel")); });
              if (state == QLatin1String("switched"))
                  fade->switchTo(QStringLiteral("second"), [] { return label(QStringLiteral("Second panel")); });
              return fade;
          }}},
        {QStringLiteral("value-builder"),
         {{QStringLiteral("rows")},
          [](const QString &) -> QWidget * {
              // Static, because the widget reads the value for as long as it lives, and that is
              // longer than this call.
              static ReactiveValue<QStringList> rows(
                  QStringList{QStringLiteral("running shoes"), QStringLiteral("trail map"), QStringLiteral("pace")});
              return new SharedValueBuilder<ReactiveValue<QStringList>>(
                  rows, [](BuildScope &scope, const QStringList &names) {
                      for (const QString &name : names)
                          scope.child<QLabel>(name, [name] { return label(name); });
                  });
          }}},
        {QStringLiteral("grid-table"),
         {{QStringLiteral("rows"), QStringLiteral("under-bar")},
          [](const QString &state) -> QWidget * {
              // The numbers are worked out from row and column, so they vary over the table and
              // are still the same in each run: row 2, column 1 shows (14 + 13) % 100 = 27. Row 4
              // is a section row and row 2 the selected one.
              GridTableInputs in;
              in.columnWidths = {130, 90, 90, 90, 90};
              in.pinnedColumnCount = 1;
              in.rowCount = 40;
              in.selectedRow = 2;
              in.isSectionRow = [](int row) { return row == 4; };
              in.headerCell = [](int column) {
                  return label(column == 0 ? QStringLiteral("Keyword") : QStringLiteral("US %1").arg(column));
              };
              in.cell = [](int row, int column) {
                  return label(column == 0 ? QStringLiteral("keyword %1").arg(row)
                                           : QString::number((row * 7 + column * 13) % 100));
              };
              auto *table = new GridTable(in);
              // The same table inside a marker for a floating bar, so the two states differ in
              // nothing but what the table finds around it.
              if (state == QLatin1String("under-bar"))
                  return new FloatingBarMarker(table);
              return table;
          }}},
        {QStringLiteral("root-view"),
         {{QStringLiteral("dark"), QStringLiteral("light-glass"), QStringLiteral("with-notice")},
          [](const QString &state) -> QWidget * {
              // The root puts its own theme in force, whatever the gallery's theme is.
              static ReactiveValue<EThemeMode> mode(EThemeMode::dark);
              static ReactiveValue<bool> glass(false);
              static NoticeService notices;
              // The values are shared by every root view of one run, so both are set anew for each
              // state. Without this "with-notice", drawn after "light-glass", would still be light
              // and glassy.
              mode.set(state == QLatin1String("light-glass") ? EThemeMode::light : EThemeMode::dark);
              glass.set(state == QLatin1String("light-glass"));
              RootParts parts;
              parts.themeMode = &mode;
              parts.glassLook = &glass;
              parts.notices = &notices;
              auto *root = new RootView(parts);
              root->setDesktopReducedMotion(true);
              root->frame()->setPage(label(QStringLiteral("The shell's place")));
              if (state == QLatin1String("with-notice")) {
                  auto *post = new PillButton(QStringLiteral("Post"), {});
                  // Nothing is captured, as the service is static and can be reached directly. It
                  // posts through the service given to the root in its parts, so the notice takes
                  // the root's own way onto the screen.
                  post->setAction([] { notices.showSuccessNotice(QStringLiteral("Copied 12 keywords")); });
                  post->setProperty("galleryClick", true);
                  // The button is a child of the frame outside any layout, which is why it is
                  // placed by hand. As a descendant of the window it is still found by the search
                  // for controls to click.
                  post->setParent(root->frame());
                  post->move(20, 20);
              }
              return root;
          }}},
        {QStringLiteral("chart-tooltip"),
         {{QStringLiteral("rows"), QStringLiteral("flipped")},
          [](const QString &state) -> QWidget * {
              const bool flipped = state == QLatin1String("flipped");
              return new PainterBox({320, 180}, [flipped](QPainter &p, const QWidget *w) {
                  ChartTooltip tooltip{QStringLiteral("12 March"),
                                       {{paletteTarget(w), QStringLiteral("Rank"), QStringLiteral("3"), std::nullopt,
                                         QStringLiteral("↑2"), paletteScoreHigh(w), false},
                                        {paletteViolet(w), QStringLiteral("Volume"), QStringLiteral("–"), std::nullopt,
                                         QString(), std::nullopt, true}},
                                       TooltipMarker::dot,
                                       paletteOf(w)};
                  // At 300 of 320 there are just 20 pixels to the right of the point, so the
                  // tooltip has to go to the other side; at 40 there is room. The sides passed on,
                  // x - 6 and x + 6, leave 1.5 pixels free on each side of the dot with its radius
                  // of 4.5.
                  const double x = flipped ? 300 : 40;
                  paintChartTooltip(tooltip, p, {320, 180}, x - 6, 90, x + 6);
                  p.setPen(Qt::NoPen);
                  p.setBrush(paletteTarget(w));
                  p.drawEllipse(QPointF(x, 90), 4.5, 4.5);
              });
          }}},
        {QStringLiteral("pointer-arrow"),
         {{QStringLiteral("default")},
          [](const QString &) -> QWidget * {
              return centred(new PainterBox({72, 96}, [](QPainter &p, const QWidget *) {
                  // Four times the painter's own units: the box of 72 x 96 holds a drawing of 18 x
                  // 24.
                  p.scale(4, 4);
                  PointerArrowPainter().paint(p);
              }));
          }}},
        {QStringLiteral("empty-state"),
         {{QStringLiteral("page"), QStringLiteral("chart"), QStringLiteral("chart-detail")},
          [](const QString &state) -> QWidget * {
              if (state == QLatin1String("page"))
                  return new EmptyState(AppIcon::search, QStringLiteral("No apps yet"),
                                        QStringLiteral("Add an app to follow its keywords, ranks and rivals."));
              return new EmptyChartNotice(QStringLiteral("No ranks yet"),
                                          state == QLatin1String("chart-detail")
                                              ? QStringLiteral("Ranks show after the first scan.")
                                              : QString());
          }}},
        {QStringLiteral("logo-mark"),
         {{QStringLiteral("56"), QStringLiteral("22")},
          [](const QString &state) -> QWidget * { return centred(new LogoMark(state.toInt())); }}},
        {QStringLiteral("check-box"),
         {{QStringLiteral("on"), QStringLiteral("off")},
          [](const QString &state) -> QWidget * {
              auto *box = new QCheckBox(QStringLiteral("Show hidden keywords"));
              box->setChecked(state == QLatin1String("on"));
              return centred(box);
          }}},
    };
    return table;
}

// The look kit's pieces and the plots.
const std::map<QString, std::pair<QStringList, Builder>> &allPieces()
{
    static const std::map<QString, std::pair<QStringList, Builder>> table = [] {
        // Starts from a copy of the kit's table and adds each gallery by assignment, so a name
        // used twice belongs to the gallery added last and the earlier piece disappears without a
        // message. Names must be unique over all galleries. The builders capture the piece's name
        // by value, for the loop variable is gone when they run.
        std::map<QString, std::pair<QStringList, Builder>> all = pieces();
        for (const QString &piece : plotGalleryPieces())
            all[piece] = {plotGalleryStates(piece),
                          [piece](const QString &state) { return buildPlotGalleryPiece(piece, state); }};
        for (const QString &piece : keywordGalleryPieces())
            all[piece] = {keywordGalleryStates(piece),
                          [piece](const QString &state) { return buildKeywordGalleryPiece(piece, state); }};
        for (const QString &piece : settingsGalleryPieces())
            all[piece] = {settingsGalleryStates(piece),
                          [piece](const QString &state) { return buildSettingsGalleryPiece(piece, state); }};
        for (const QString &piece : controlsGalleryPieces())
            all[piece] = {controlsGalleryStates(piece),
                          [piece](const QString &state) { return buildControlsGalleryPiece(piece, state); }};
        for (const QString &piece : shellGalleryPieces())
            all[piece] = {shellGalleryStates(piece),
                          [piece](const QString &state) { return buildShellGalleryPiece(piece, state); }};
        return all;
    }();
    return table;
}

// buildWindow() reads these names by their parts: one that starts with "dark" is dark, one that
// ends with "glass" has the glass look. "light-glass" therefore gives light and glass. The "all"
// command draws every state once for each name here.
const QStringList themes = {QStringLiteral("dark-plain"), QStringLiteral("light-plain"), QStringLiteral("dark-glass"),
                            QStringLiteral("light-glass")};

// The gallery runs on a clock of its own, so every drawing is one moment: moving it past
// the longest fade lands each animation, each switch and each hint's wait at its end.
ManualClock &galleryClock()
{
    // Made and installed as the application's clock on the first call. It starts at a fixed noon
    // and moves only when settleAnimations() advances it, so a drawing does not depend on when or
    // how fast the program runs.
    static const std::shared_ptr<ManualClock> clock = [] {
        auto manual = std::make_shared<ManualClock>(QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC));
        setAppClock(manual);
        return manual;
    }();
    return *clock;
}

void settleAnimations()
{
    // Each round moves the clock by a second, lets the animations take the new time, and then runs
    // the waiting events. Those events may start something new, such as a hint after its wait, and
    // the later rounds bring that to its end too. One call moves the clock by four seconds in all.
    for (int step = 0; step < 4; ++step) {
        galleryClock().advance(1000);
        FrameTicker::instance().tick();
        QApplication::processEvents();
    }
}

// Clears the focus an activation of its window gives a field the piece did not focus itself:
// the piece is shown with the focus it asked for, or none.
class FocusKeeper : public QObject
{
public:
    // The window is the parent, so the keeper goes when the window is deleted, and a deleted
    // object is dropped from the application's event filters. In an "all" run each window brings
    // its own keeper.
    explicit FocusKeeper(QWidget *window) : QObject(window), m_window(window) {}

    // A widget that holds the focus the piece gave it keeps it through later activations.
    void keep(QWidget *widget) { m_kept.insert(widget); }
    // Tells buildWindow() that a widget's focus came with an activation, so that it is not taken
    // for focus the piece asked for.
    bool gaveByActivation(QWidget *widget) const { return m_givenByActivation.contains(widget); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Every path returns false: the filter just watches, and each event still reaches its
        // widget.
        if (event->type() != QEvent::FocusIn)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        // Installed on the application, the filter sees the events of all objects, also those that
        // are not widgets or belong to another window. Only widgets inside the watched window
        // count.
        if (!widget || !m_window->isAncestorOf(widget))
            return false;
        // A focus given for another reason than activation is the piece's own wish, or a user's
        // click or key in the "show" window, and is kept from then on.
        if (static_cast<QFocusEvent *>(event)->reason() != Qt::ActiveWindowFocusReason) {
            keep(widget);
        } else if (!m_kept.contains(widget)) {
            m_givenByActivation.insert(widget);
            // The piece may focus the widget itself before this runs.
            QMetaObject::invokeMethod(
                widget,
                [this, widget] {
                    // Looked up again because the call is queued: by now the widget may have been
                    // given the focus on purpose. The widget is also the context of the call, so
                    // Qt drops it if the widget has been deleted in the meantime.
                    if (!m_kept.contains(widget))
                        widget->clearFocus();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget *m_window;
    // The pointers in both sets are compared and never followed, so an entry may outlast its
    // widget.
    QSet<QWidget *> m_kept;
    QSet<QWidget *> m_givenByActivation;
};

// Builds the backdrop window with the piece; null with a message when the names are unknown.
QWidget *buildWindow(const QString &pieceAndState, const QString &theme, QSize size)
{
    // "pill-button:hover" splits into "pill-button" and "hover". Without a colon the whole text is
    // the piece and the state below comes out empty, which means the first one of the list.
    const QString piece = pieceAndState.section(QLatin1Char(':'), 0, 0);
    const auto found = allPieces().find(piece);
    if (found == allPieces().end() || !themes.contains(theme)) {
        std::fprintf(stderr, "look_gallery: no piece \"%s\" or theme \"%s\"\n", qPrintable(piece), qPrintable(theme));
        return nullptr;
    }
    QString state = pieceAndState.section(QLatin1Char(':'), 1);
    if (state.isEmpty())
        state = found->second.first.first();
    // Builders treat a state they do not know as their plain form, so a mistyped name has to be
    // caught here or the wrong picture would be drawn without a word.
    if (!found->second.first.contains(state)) {
        std::fprintf(stderr, "look_gallery: %s has no state \"%s\"\n", qPrintable(piece), qPrintable(state));
        return nullptr;
    }
    galleryClock(); // before any piece starts an animation or a wait
    auto *window = new Backdrop;
    window->setWindowTitle(QStringLiteral("look_gallery ") + pieceAndState + QLatin1Char(' ') + theme);
    // In force before the piece is added, so the piece meets its theme as soon as it joins the
    // window. "dark-plain" gives dark and no glass.
    ThemeScope::install(window,
                        buildAppTheme(theme.startsWith(QLatin1String("dark")), theme.endsWith(QLatin1String("glass"))));
    window->resize(size);
    // Keeps the layout from growing the window when a piece wants more room, so the picture has
    // exactly the size asked for.
    window->setFixedSize(size);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(20, 20, 20, 20);
    // The piece comes without a parent; the layout hands it to the window, which deletes it with
    // everything else.
    layout->addWidget(found->second.second(state));
    // One style for all windows: setStyle() does not take ownership, so the style has to outlive
    // each of them. A style set on a widget is not passed on to its children either, hence the
    // loop over all of them.
    static AppStyle style;
    window->setStyle(&style);
    for (QWidget *w : window->findChildren<QWidget *>())
        w->setStyle(&style);
    // An X server activates the window when it likes, before the loop below or long after,
    // and activation focuses the first field: a piece keeps the focus it asked for, or none.
    auto *keeper = new FocusKeeper(window);
    // Installed before the window is shown, since showing and activating it can already hand out
    // the focus the keeper has to notice.
    qApp->installEventFilter(keeper);
    window->show();
    window->activateWindow();
    QApplication::processEvents();
    // Showing the window focuses its first field; a piece at rest has no focus at all.
    if (QWidget *focused = QApplication::focusWidget(); focused && window->isAncestorOf(focused))
        focused->clearFocus();
    // Runs after the focus of the activation was cleared, so what is set here stays. Both kinds of
    // focus carry another reason than activation, and the keeper therefore counts them as the
    // piece's own.
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->property("galleryFocus").toBool())
            w->setFocus();
        if (w->property("galleryKeyboardFocus").toBool())
            w->setFocus(Qt::TabFocusReason);
        if (w->property("galleryHover").toBool()) {
            // The true middle: a widget of 100 x 40 gives (50, 20), where the whole-number
            // rectangle would give (49, 19). The event is made by hand, because no real pointer
            // rests on the widget, and needs the point in widget, window and screen coordinates.
            const QPointF middle = QRectF(w->rect()).center();
            QEnterEvent enter(middle, w->mapTo(window, middle), w->mapToGlobal(middle));
            // Sent and not posted, so the control has handled the hover before the clicks below.
            QApplication::sendEvent(w, &enter);
        }
    }
    // Pieces that open something (a menu, a dialog) show it open.
    for (QWidget *w : window->findChildren<QWidget *>())
        if (auto *control = qobject_cast<PressableControl *>(w); control && control->property("galleryClick").toBool())
            control->click();
    // First the events that the clicks left waiting, then the clock: an animation has to be
    // started before moving the time can finish it.
    QApplication::processEvents();
    settleAnimations();
    // A field the piece focused while its window was not active yet had no focus event.
    if (QWidget *focused = window->focusWidget(); focused && !keeper->gaveByActivation(focused))
        keeper->keep(focused);
    return window;
}

// The window a piece is drawn in unless a size is asked for.
QSize pieceSize(const QString &piece, const QString &state)
{
    // Plots choose a size for each state and shell pieces one for each piece. All others, among
    // them the kit's own pieces, controls and keywords, take the answer of settingsGallerySize(),
    // which is thus also asked about names of other galleries.
    if (plotGalleryPieces().contains(piece))
        return plotGallerySize(piece, state);
    if (shellGalleryPieces().contains(piece))
        return shellGallerySize(piece);
    return settingsGallerySize(piece);
}

QSize pieceSize(const QString &pieceAndState)
{
    const QString piece = pieceAndState.section(QLatin1Char(':'), 0, 0);
    const QString state = pieceAndState.section(QLatin1Char(':'), 1);
    const auto found = allPieces().find(piece);
    // A state left out is replaced by the first one, as in buildWindow(), so the size fits the
    // state that is drawn. An unknown piece still gets a size here; the message about it comes
    // when the window is built.
    return pieceSize(piece, state.isEmpty() && found != allPieces().end() ? found->second.first.value(0) : state);
}

bool draw(const QString &pieceAndState, const QString &theme, const QString &out, QSize size)
{
    // Each window is deleted when its drawing is done, on failure too, so an "all" run holds one
    // at a time.
    std::unique_ptr<QWidget> window(buildWindow(pieceAndState, theme, size));
    if (!window)
        return false;
    // The first paint takes the backdrop and starts what waits for a frame (a cross-fade);
    // a second, once those have run, shows the settled forms.
    window->grab();
    settleAnimations();
    const QImage image = window->grab().toImage();
    // The format follows from the ending of the file name. Saving fails for an ending Qt cannot
    // write and for a folder that does not exist, as nothing is created here.
    if (!image.save(out)) {
        std::fprintf(stderr, "look_gallery: cannot write %s\n", qPrintable(out));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before the QApplication, which picks its platform when it is constructed. A
    // value already set in the environment wins, and that is how "show" can reach a real display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The fonts are registered once the application exists and before the default font is chosen,
    // so that the choice can find them.
    registerAppFonts();
    QApplication::setFont(LogicalFont(13, 400).font());
    // The program's own name is dropped. value(0) gives an empty text when there are no arguments,
    // so the comparisons below all fail and the usage message is reached.
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("list")) {
        // Prints each line as PIECE:STATE, the form that "draw" and "show" take back.
        for (const auto &[name, entry] : allPieces())
            for (const QString &state : entry.first)
                std::printf("%s:%s\n", qPrintable(name), qPrintable(state));
        return 0;
    }
    // Needs the command, the piece, the theme and the output file; the size is an optional fifth.
    if (args.value(0) == QLatin1String("draw") && args.size() >= 4) {
        QSize size = pieceSize(args[1]);
        if (args.size() >= 5) {
            const QStringList wh = args[4].split(QLatin1Char('x'));
            // "800x600" gives 800 and 600. A missing or unreadable part becomes 0, which makes the
            // size empty, so "800" alone ends here with the message and exit code 2.
            size = QSize(wh.value(0).toInt(), wh.value(1).toInt());
            if (size.isEmpty()) {
                std::fprintf(stderr, "look_gallery: size \"%s\" is not WxH\n", qPrintable(args[4]));
                return 2;
            }
        }
        // Exit code 1 says that the drawing failed, while 2 is kept for a wrong command line.
        return draw(args[1], args[2], args[3], size) ? 0 : 1;
    }
    // Shows the piece in a window on the display until the program is ended.
    if (args.value(0) == QLatin1String("show") && args.size() >= 3) {
        QSize size = pieceSize(args[1]);
        if (args.size() >= 4) {
            const QStringList wh = args[3].split(QLatin1Char('x'));
            size = QSize(wh.value(0).toInt(), wh.value(1).toInt());
        }
        // The size is fixed for this window too, so it cannot be resized by hand.
        QWidget *window = buildWindow(args[1], args[2], size);
        if (!window)
            return 1;
        // Flushed before the event loop takes over: output into a pipe is buffered, and a program
        // waiting for this line would otherwise not see it while the window is up.
        std::printf("shown\n");
        std::fflush(stdout);
        return app.exec();
    }
    if (args.value(0) == QLatin1String("all") && args.size() == 2) {
        // Creates missing parent folders as well and does no harm when the folder is already
        // there.
        QDir().mkpath(args[1]);
        // Collected with &=, which still calls draw() after a failure, so one bad picture does not
        // stop the others; the exit code is 1 if at least one failed. A file is named like
        // "pill-button-hover-dark-glass.png".
        bool ok = true;
        for (const auto &[name, entry] : allPieces())
            for (const QString &state : entry.first)
                for (const QString &theme : themes)
                    ok &= draw(name + QLatin1Char(':') + state, theme,
                               QDir(args[1]).filePath(name + QLatin1Char('-') + state + QLatin1Char('-') + theme +
                                                      QStringLiteral(".png")),
                               pieceSize(name, state));
        return ok ? 0 : 1;
    }
    // Reached by an unknown command and by a known one with the wrong number of arguments.
    std::fprintf(stderr,
                 "usage: look_gallery list | draw PIECE[:STATE] THEME OUT.png [WxH] | show PIECE[:STATE] THEME [WxH]"
                 " | all DIR\n");
    return 2;
}

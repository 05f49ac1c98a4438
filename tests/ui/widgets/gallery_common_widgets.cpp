// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the common widgets, the steppers and the optimization settings panel under the
// application style sheet to PNG files, in English and German, for a look by eye.
// Usage: widget_common_gallery [output folder]

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <iostream>
#include <memory>

#include "core/support/i18n.h"
#include "core/support/resources.h"
#include "test_support.h"
#include "ui/style_sheet.h"
#include "ui/widgets/caption_column.h"
#include "ui/widgets/combo_box_with_arrow.h"
#include "ui/widgets/double_stepper_input.h"
#include "ui/widgets/int_stepper_input.h"
#include "ui/widgets/main_tile_group_box.h"
#include "ui/widgets/optimization_settings_widget.h"

using namespace velmora;

namespace {

// The application sheet's rules that touch these widgets, used while the program's built-in sheet
// is still empty, so that the pictures show the real look.
const char* const STAND_IN_SHEET = R"(
* { font-family: -apple-system, BlinkMacSystemFont, "SF Pro Display", "SF Pro Text", "Helvetica Neue", Arial, sans-serif; font-size: 11pt; color: #212529; }
QWidget { background-color: #f5f5f7; }
QWidget[workPage="true"] { background-color: #e9ecef; }
QPushButton { background-color: #124559; color: #ffffff; border: none; border-radius: 8px; padding: 10px 20px; font-weight: 600; min-height: 36px; }
QPushButton:hover { background-color: #598392; }
QPushButton:pressed { background-color: #01161e; }
QPushButton:disabled { background-color: #aec3b0; color: #598392; }
QGroupBox[mainTile="true"] { background-color: #ffffff; border: none; border-radius: 8px; padding: 16px; padding-top: 30px; margin-top: 0px; margin-left: 0px; margin-bottom: 0px; margin-right: 0px; }
QGroupBox[mainTile="true"]::title { subcontrol-origin: padding; subcontrol-position: top left; padding: 10px 0px 8px 14px; background-color: transparent; color: #212529; font-weight: 600; font-size: 14pt; min-height: 20px; }
QLineEdit { background-color: #ffffff; border: 1px solid #dee2e6; border-radius: 4px; padding: 4px 8px; color: #212529; min-height: 22px; max-height: 26px; }
QLineEdit:focus { border: 1px solid #124559; outline: none; }
QFrame { background-color: #ffffff; border: none; border-radius: 8px; }
QLabel { color: #212529; }
)";

// A grey work page around one tile, the way the pages place them.
QWidget* work_page(QWidget* tile) {
    auto* page = new QWidget;
    // Set as a string before the page is first shown, so that the attribute selector
    // QWidget[workPage="true"] matches when the style sheet is applied.
    page->setProperty("workPage", "true");
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 16, 16, 16);
    // Adding the tile to the layout makes it a child of the page, so deleting the page deletes the
    // tile too.
    layout->addWidget(tile);
    return page;
}

// Takes ownership of the page, which is destroyed with its children on return, so callers pass a
// newly built one and must not use it afterwards.
bool save(QWidget* widget, const QSize& size, const QString& path) {
    const std::unique_ptr<QWidget> page(widget);
    page->resize(size);
    page->show();
    // Lets the pending show, layout and style events run, so the grab finds the page in its final
    // arrangement.
    QApplication::processEvents();
    // The image format follows from the file ending. A file that cannot be written gives false and
    // no exception.
    const bool ok = page->grab().save(path);
    std::cout << (ok ? "wrote " : "FAILED ") << path.toStdString() << "\n";
    return ok;
}

// Builds the tile afresh on each call, because its texts are looked up in the current language
// while it is constructed.
QWidget* settings_page(bool edited) {
    auto* tile = new MainTileGroupBox(i18n::tr("Optimization Settings", "Optimierungseinstellungen"));
    auto* layout = new QVBoxLayout(tile);
    layout->setContentsMargins(9, 9, 9, 9);
    auto* panel = new OptimizationSettingsWidget(layout, tile);
    if (edited) {
        // The two rules at work: shares of 0.25 / 0.25 / 1.0, and a minimum capital cut to the maximum.
        const auto finish = [](StepperInputBase* s, const QString& text) {
            // setText does not emit editingFinished, so the signal is sent by hand to make the
            // field take the text as it does when a user presses Enter.
            s->line_edit()->setText(text);
            emit s->line_edit()->editingFinished();
        };
        finish(panel->topsis_return_spin, "0.25");
        finish(panel->topsis_risk_spin, "0.25");
        finish(panel->topsis_div_spin, "1");
        // The 45000 goes in first and the lower 40.000,00 after it, so the two entries conflict
        // and the second edit is the one that brings the rule into play. The latter text has a
        // point for thousands and a comma for decimals, whichever language is active.
        finish(panel->min_capital_spin, "45000");
        finish(panel->margin_spin, "40.000,00");
    }
    return work_page(tile);
}

QWidget* common_page() {
    auto* tile = new MainTileGroupBox(QStringLiteral("MainTileGroupBox"));
    auto* grid = new QGridLayout(tile);
    grid->setSpacing(12);

    auto* combo = new ComboBoxWithArrow;
    combo->addItems({QStringLiteral("AAPL 2025-01-17 150.0"), QStringLiteral("MSFT 2025-02-21 400.0")});
    grid->addWidget(ui::_label_above(combo, QStringLiteral("ComboBoxWithArrow")), 0, 0);

    auto* narrow = new ComboBoxWithArrow;
    narrow->addItem(QStringLiteral("A"));
    // A width of 26 is below the 28 pixels that the drop button needs, so this box shows the look
    // without an arrow.
    narrow->setFixedWidth(26);
    grid->addWidget(ui::_label_above(narrow, QStringLiteral("< 28 px")), 0, 1);

    auto* plain_int = new IntStepperInput;
    plain_int->setRange(1, 500);
    plain_int->setValue(80);
    grid->addWidget(ui::_label_above(plain_int, i18n::tr("Population size", "Populationsgröße"),
                                     i18n::tr("Number of individuals (portfolio candidates) per generation in NSGA-II.",
                                              "Anzahl Individuen (Portfolio-Kandidaten) pro Generation im "
                                              "NSGA-II-Algorithmus.")),
                    1, 0);

    auto* plain_real = new DoubleStepperInput;
    plain_real->setRange(0, 1000000);
    plain_real->setPrefix(QStringLiteral("$ "));
    plain_real->setValue(15000);
    // The null tooltip leaves this caption without an icon, next to the population size in the
    // same row, whose caption has one.
    grid->addWidget(ui::_label_above(plain_real, QStringLiteral("DoubleStepperInput"), QString()), 1, 1);

    auto* compact = new DoubleStepperInput;
    compact->setRange(-1, 0);
    // A negative value in a range from -1 to 0 shows how the sign fits into the compact look.
    compact->setValue(-0.4);
    apply_compact_stepper_style(compact);
    grid->addWidget(ui::_label_above(compact, QStringLiteral("COMPACT_STEPPER_STYLE"), QStringLiteral("tip")), 1, 2);

    auto* icon_row = new QWidget;
    auto* icon_layout = new QHBoxLayout(icon_row);
    icon_layout->addWidget(new QLabel(QStringLiteral("_tooltip_icon_label")));
    icon_layout->addWidget(ui::_tooltip_icon_label(QStringLiteral("tip")));
    // The stretch takes up the spare width, so the icon stays right beside its label.
    icon_layout->addStretch();
    // Spans all three grid columns, so the row does not widen the first one.
    grid->addWidget(icon_row, 2, 0, 1, 3);
    return work_page(tile);
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before the QApplication, because Qt reads settings such as the platform plugin from
    // the environment when that object is constructed.
    test::init_test_environment();
    QApplication app(argc, argv);
    const QString sheet = builtin_style_sheet();
    app.setStyleSheet(sheet.isEmpty() ? QString::fromUtf8(STAND_IN_SHEET) : sheet);
    i18n::initialize(resource_path("i18n"));
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery");
    // Saving an image does not create folders, so the output folder has to exist first. An
    // existing one is left as it is.
    QDir().mkpath(out);

    bool ok = true;
    for (const QString& lang : {QStringLiteral("en"), QStringLiteral("de")}) {
        // The language has to be set before the pages are built, as widgets made earlier would
        // keep the texts of the previous one.
        i18n::set_language(lang);
        // With &= the right side runs even when ok is already false, so one failed picture does
        // not keep the others from being written. Three pictures in two languages make six files,
        // such as settings_panel_de.png.
        ok &= save(settings_page(false), {1100, 330}, out + "/settings_panel_" + lang + ".png");
        ok &= save(settings_page(true), {1100, 330}, out + "/settings_panel_edited_" + lang + ".png");
        ok &= save(common_page(), {760, 260}, out + "/common_widgets_" + lang + ".png");
    }
    return ok ? 0 : 1;
}

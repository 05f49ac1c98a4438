// SPDX-License-Identifier: GPL-3.0-or-later
// Renders both charts with the test options and a real optimizer run to PNG files, in English
// and German, at two sizes and with the info box shown, for looking at them:
//   build/bin/chart_gallery [OUT_DIR]
// The language is switched in a settings folder of its own, never in the user's.

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include "chart_samples.h"
#include "core/support/i18n.h"
#include "core/support/resources.h"
#include "ui/charts/chart_plot.h"
#include "ui/charts/pareto_chart.h"
#include "ui/charts/portfolio_pareto_chart.h"

using namespace velmora;

namespace {

const QSize SIZES[] = {{1000, 420}, {640, 360}};

// Takes axis coordinates, not pixels. to_pixel() depends on the plot's current size and axis
// ranges, so call this after the chart has its data and has been laid out, as the save() before it
// ensures.
void hover(ChartPlot* plot, double x, double y) {
    const QPointF at = plot->to_pixel(x, y);
    QMouseEvent move(QEvent::MouseMove, at, plot->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(plot, &move);
}

bool save(ChartPlot* plot, const QString& path) {
    // Lets pending layout and the effects of a preceding hover() take place before the picture is
    // written.
    QApplication::processEvents();
    const bool ok = plot->savePng(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    // Has to be in place before i18n::initialize() and set_language(), so that whatever they read
    // or store through QSettings lands here. The folder is deleted when main returns.
    QTemporaryDir settings;
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    QCoreApplication::setOrganizationName("VelmoraGallery");
    QCoreApplication::setApplicationName("VelmoraGallery");
    i18n::initialize(resource_path("i18n"));

    const bench::OptimizerSample sample = bench::optimizer_sample();
    // Everything below dereferences the recommendation, so stop here without one.
    if (!sample.recommendation) {
        std::printf("the optimizer run gave no recommendation\n");
        return 1;
    }
    // The page shows the recommendation's options as the portfolio and one front option as active.
    const std::vector<PositionPtr>& shown = sample.recommendation->positions;
    PositionPtr active, rightmost;
    for (const PositionPtr& p : sample.options->positions)
        if (p->is_pareto) {
            // Active is the first front option in list order. Rightmost is the one with the
            // largest absolute delta, so -0.30 beats -0.20, and a tie keeps the earlier one. The
            // hover below needs at least one marked option.
            if (!active) active = p;
            if (!rightmost || std::abs(*p->option->delta) > std::abs(*rightmost->option->delta)) rightmost = p;
        }
    // Stays null when the run produced no second front; the chart then gets no selection.
    OptimizedPortfolioPtr front2;
    for (const auto& p : sample.portfolios)
        if (!front2 && p->pareto_rank == 2) front2 = p;

    bool ok = true;
    for (const char* language : {"en", "de"}) {
        // Switched before the charts are built, and both are built anew for each language and
        // size, so no text or layout carries over from the previous picture.
        i18n::set_language(language);
        for (const QSize size : SIZES) {
            // Gives "_en_1000x420.png", for example. Two languages, two sizes and four pictures
            // each make 16 files.
            const QString suffix = QString("_%1_%2x%3.png").arg(language).arg(size.width()).arg(size.height());
            ParetoChart options;
            options.resize(size);
            options.show();
            options.update_portfolio(sample.options, shown, active);
            // With &= the save runs even after an earlier failure, so one bad file doesn't keep
            // the others from being written.
            ok &= save(options.plot(), out + "/pareto" + suffix);
            // The plain picture must be saved first, since the info box stays up after this. The
            // axes show absolute delta and percent: a return of 0.25 is hovered at 25.
            hover(options.plot(), std::abs(*rightmost->option->delta), *rightmost->option->annualized_return * 100);
            ok &= save(options.plot(), out + "/pareto_hover" + suffix);

            PortfolioParetoChart portfolios;
            portfolios.resize(size);
            portfolios.show();
            portfolios.update_portfolios(sample.portfolios,
                                         front2 ? std::optional<PortfolioSelection>(front2) : std::nullopt,
                                         sample.custom, sample.recommendation);
            ok &= save(portfolios.plot(), out + "/portfolio" + suffix);
            hover(portfolios.plot(), std::abs(sample.recommendation->total_delta),
                  sample.recommendation->annualized_return_on_capital * 100);
            ok &= save(portfolios.plot(), out + "/portfolio_hover" + suffix);
        }
    }
    return ok ? 0 : 1;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the options table, the two portfolio lists, the metrics panel and the option detail view
// with the synthetic options and an optimizer result to PNG files, in English and German, for a
// look by eye.
// Usage: widget_portfolio_gallery [output folder] [style sheet file]
// Without a style sheet file the application's built-in sheet applies.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

#include <iostream>
#include <memory>

#include "core/model/data_provider.h"
#include "core/model/optimizer.h"
#include "core/portfolio/portfolio_optimizer.h"
#include "core/portfolio/topsis.h"
#include "core/support/i18n.h"
#include "core/support/resources.h"
#include "test_support.h"
#include "ui/style_sheet.h"
#include "ui/widgets/optimized_portfolio_list_widget.h"
#include "ui/widgets/portfolio_list_widget.h"
#include "ui/widgets/portfolio_metrics_widget.h"
#include "ui/widgets/portfolio_table_model.h"
#include "ui/widgets/portfolio_table_widget.h"
#include "ui/widgets/single_view_widget.h"
#include "ui/widgets/sortable_portfolio_proxy.h"

using namespace velmora;

namespace {

// A grey work page around one widget, the way the pages place them.
QWidget* work_page(QWidget* content) {
    auto* page = new QWidget;
    page->setProperty("workPage", "true");
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 16, 16, 16);
    // The layout makes the content a child of the page, so whoever deletes the page deletes the
    // content with it.
    layout->addWidget(content);
    return page;
}

// Shows the page, lets `prepare` act on the shown widget, grabs it.
template <typename W, typename F>
bool save(W* widget, const QSize& size, const QString& path, F&& prepare) {
    // Owns the page and through it the widget that was passed in, so both are gone on return and
    // the caller's pointer must not be used again.
    const std::unique_ptr<QWidget> page(work_page(widget));
    page->resize(size);
    page->show();
    // The widget is laid out and styled before prepare acts on it, so a selection or a sort works
    // on a widget that already has its real size.
    QApplication::processEvents();
    prepare(widget);
    // A second round lets the changes made by prepare be laid out before the picture is taken.
    QApplication::processEvents();
    const bool ok = page->grab().save(path);
    std::cout << (ok ? "wrote " : "FAILED ") << path.toStdString() << "\n";
    return ok;
}

template <typename W>
bool save(W* widget, const QSize& size, const QString& path) {
    // The empty prepare step shows the widget as constructed, which gives the pictures of the
    // empty states.
    return save(widget, size, path, [](W*) {});
}

// The first option with every figure the detail view shows.
PositionPtr complete_position(const Portfolio& options) {
    // Searches in list order and stops at the first match, so the same options give the same
    // picture on each run.
    for (const auto& p : options.positions) {
        const Option& o = *p->option;
        if (o.gamma && o.theta && o.vega && o.open_interest && o.bid && o.ask && o.spot_price) return p;
    }
    // With no complete option the first one has to do. The portfolio must not be empty, as front()
    // needs an element.
    return options.positions.front();
}

}  // namespace

// Computes options, optimizer result and recommendation once and then draws them in each language,
// so the English and German pictures show the same figures. Seven pictures in two languages make
// 14 files.
int main(int argc, char** argv) {
    test::init_test_environment();
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery");
    QDir().mkpath(out);
    QString sheet = builtin_style_sheet();
    if (argc > 2) {
        QFile file(QString::fromLocal8Bit(argv[2]));
        if (!file.open(QIODevice::ReadOnly)) {
            std::cerr << "cannot read the style sheet " << argv[2] << "\n";
            // An unreadable style sheet ends with 2, while an empty optimizer result or a failed
            // picture ends with 1.
            return 2;
        }
        // The given file replaces the built-in sheet completely; the two are not merged.
        sheet = QString::fromUtf8(file.readAll());
    }
    app.setStyleSheet(sheet);
    i18n::initialize(resource_path("i18n"));

    auto options = std::make_shared<Portfolio>();
    for (auto& o : get_pareto_test_options()) options->positions.push_back(make_position(o, 1));
    // Runs on the shared portfolio before the optimizer and the table get to use it.
    compute_pareto_front(*options);
    const OptimizationSettings settings;
    const OptimizationResult result = optimize_portfolio(*options, settings);
    // The pictures further down draw on the optimizer's portfolios, so an empty result ends the
    // program here.
    if (result.portfolios.empty()) {
        std::cerr << "the optimizer found nothing: " << result.error.value_or(text_message("")) << "\n";
        return 1;
    }
    // Only portfolios of Pareto rank 1 are candidates for the recommendation, while the list
    // picture further down gets all of them.
    std::vector<OptimizedPortfolioPtr> front_one;
    for (const auto& p : result.portfolios)
        if (p->pareto_rank == 1) front_one.push_back(p);
    TopsisWeights weights;
    const auto recommendation = recommend_portfolio(front_one, weights);
    // Stays null when no recommendation comes back; the console line then says "none".
    const OptimizedPortfolioPtr recommended = recommendation ? recommendation->portfolio : nullptr;
    std::cout << result.portfolios.size() << " portfolios, recommended: "
              << (recommended ? recommended->name : std::string("none")) << "\n";

    bool ok = true;
    for (const char* lang : {"en", "de"}) {
        // Set before any widget of this round is built, so that their texts come out in this
        // language.
        i18n::set_language(lang);
        const QString suffix = QStringLiteral("_") + lang + ".png";

        // The picture is drawn even when an earlier one failed, because &= evaluates its right
        // side in any case.
        ok &= save(new PortfolioTableWidget, {1100, 560}, out + "/options_table" + suffix, [&](PortfolioTableWidget* t) {
            t->load_portfolio(options);
            // Sorting follows loading, so the rows are in their final order before one of them is
            // picked for hovering.
            t->table_view->sortByColumn(PortfolioTableModel::ANN_RETURN, Qt::DescendingOrder);
            // Sends the signal that the view emits when the mouse enters a cell, here the third
            // row and fourth column counted from zero. The index comes from the proxy, because the
            // rows on screen are the sorted ones.
            emit t->table_view->entered(t->proxy()->index(2, 3));
        });
        ok &= save(new OptimizedPortfolioListWidget, {460, 560}, out + "/optimized_list" + suffix,
                   [&](OptimizedPortfolioListWidget* l) {
                       l->set_optimized_portfolios(result.portfolios, recommended);
                       if (recommended) l->select_portfolio(recommended);
                   });
        ok &= save(new PortfolioListWidget, {460, 260}, out + "/positions_list" + suffix, [&](PortfolioListWidget* l) {
            for (const auto& p : recommended->positions) l->add_position(p);
            l->highlight_position(recommended->positions.back());
        });
        ok &= save(new PortfolioMetricsWidget, {460, 330}, out + "/metrics" + suffix, [&](PortfolioMetricsWidget* m) {
            m->update_metrics(recommended->positions, recommended->max_margin);
        });
        ok &= save(new PortfolioMetricsWidget, {460, 330}, out + "/metrics_empty" + suffix);
        ok &= save(new SingleViewWidget, {420, 520}, out + "/detail" + suffix,
                   [&](SingleViewWidget* v) { v->set_option(complete_position(*options)); });
        ok &= save(new SingleViewWidget, {420, 520}, out + "/detail_empty" + suffix);
    }
    // Leaves the language at English, where the loop would have left it at German.
    i18n::set_language("en");
    return ok ? 0 : 1;
}

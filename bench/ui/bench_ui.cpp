// SPDX-License-Identifier: GPL-3.0-or-later
// Wall time of the options table and the list of optimized portfolios against their speed
// targets, headless. Run it on a quiet machine:
//   QT_QPA_PLATFORM=offscreen build/bin/bench_ui [repeats]

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>
#include <cstdlib>
#include <string>

#include "core/model/data_provider.h"
#include "core/model/optimizer.h"
#include "core/support/random.h"
#include "optimizer/timing.h"
#include "ui/widgets/optimized_portfolio_list_widget.h"
#include "ui/widgets/portfolio_table_model.h"
#include "ui/widgets/portfolio_table_widget.h"
#include "ui/widgets/sortable_portfolio_proxy.h"

using namespace velmora;

namespace {

constexpr int DEFAULT_REPEATS = 21;
constexpr int OPTION_DAYS = 5;               // 5 × 100 synthetic options = 500
constexpr int PORTFOLIO_COUNT = 300;
constexpr int POSITIONS_PER_PORTFOLIO = 6;
constexpr double LOAD_TARGET_MS = 20.0;
constexpr double SORT_TARGET_MS = 10.0;
constexpr double LIST_TARGET_MS = 30.0;

// 500 options: the synthetic set of five consecutive days, its Pareto front marked.
PortfolioPtr five_hundred_options(Date first_day) {
    auto p = std::make_shared<Portfolio>();
    for (int d = 0; d < OPTION_DAYS; ++d)
        for (auto& o : get_pareto_test_options(add_days(first_day, d))) p->positions.push_back(make_position(o, 1));
    compute_pareto_front(*p);
    return p;
}

// Portfolios spread over three fronts, as an optimization run hands them over.
std::vector<OptimizedPortfolioPtr> optimized_portfolios(const Portfolio& options) {
    Random rng(11);
    std::vector<OptimizedPortfolioPtr> out;
    int per_front[3] = {0, 0, 0};
    for (int i = 0; i < PORTFOLIO_COUNT; ++i) {
        auto p = std::make_shared<OptimizedPortfolio>();
        for (int k = 0; k < POSITIONS_PER_PORTFOLIO; ++k) {
            const auto& src = options.positions[static_cast<std::size_t>(rng.integer(0, options.positions.size() - 1))];
            p->positions.push_back(make_position(src->option, static_cast<int>(rng.integer(1, 4))));
        }
        p->pareto_rank = 1 + i % 3;
        p->is_pareto = p->pareto_rank == 1;
        p->annualized_return_on_capital = rng.uniform(0.05, 0.40);
        p->total_delta = -rng.uniform(0.2, 3.0);
        p->name = "Front " + std::to_string(p->pareto_rank) + " - " + std::to_string(++per_front[i % 3]);
        out.push_back(p);
    }
    return out;
}

struct Row {
    std::string name;
    double work_ms;         // the call itself: model, proxy, selection, list items
    double painted_ms;      // and the event loop turn that lays out and paints the visible part
    double painted_cpu_ms;  // the same in this thread's processor time, apart from other load
    double target_ms;
};

double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Medians of the call alone and of the call followed by one event loop turn.
template <typename F>
Row measure(std::string name, double target_ms, int repeats, F&& call) {
    const auto painted_call = [&] {
        call();
        QApplication::processEvents();
    };
    const double work = bench::median_ms(call, repeats);
    const double painted = bench::median_ms(painted_call, repeats);
    std::vector<double> cpu;
    for (int i = 0; i < repeats; ++i) {
        const double start = thread_cpu_ms();
        painted_call();
        cpu.push_back(thread_cpu_ms() - start);
    }
    std::sort(cpu.begin(), cpu.end());
    return {std::move(name), work, painted, cpu[cpu.size() / 2], target_ms};
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : DEFAULT_REPEATS;

    // Two different scans, loaded in turn, so that every load meets new records.
    const Date today = today_local();
    const PortfolioPtr scans[2] = {five_hundred_options(today), five_hundred_options(add_days(today, 30))};
    PortfolioTableWidget table;
    table.resize(1200, 700);
    table.show();
    QApplication::processEvents();
    // The user's sort is in force: the load sorts every new scan by it.
    table.load_portfolio(scans[0]);
    table.table_view->sortByColumn(PortfolioTableModel::ANN_RETURN, Qt::DescendingOrder);

    std::vector<Row> rows;
    int turn = 0;
    rows.push_back(measure("load 500 options (model reset, sort, select)", LOAD_TARGET_MS, repeats,
                           [&] { table.load_portfolio(scans[++turn % 2]); }));
    if (table.table_view->selectionModel()->selectedRows().size() != 1) {
        std::fprintf(stderr, "the loaded table has no selected row\n");
        return 2;
    }

    for (int column = 0; column < PortfolioTableModel::COLUMN_COUNT; ++column) {
        Qt::SortOrder order = Qt::AscendingOrder;
        const QString header = table.source_model()->headerData(column, Qt::Horizontal).toString();
        rows.push_back(measure("re-sort 500 by " + header.toStdString(), SORT_TARGET_MS, repeats, [&] {
            order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
            table.table_view->sortByColumn(column, order);
        }));
    }

    const auto portfolios = optimized_portfolios(*scans[0]);
    OptimizedPortfolioListWidget list;
    list.resize(400, 700);
    list.show();
    QApplication::processEvents();
    rows.push_back(measure("list of 300 optimized portfolios", LIST_TARGET_MS, repeats,
                           [&] { list.set_optimized_portfolios(portfolios, portfolios.front()); }));

    std::printf("options table and portfolio list, median of %d runs (%s platform)\n", repeats,
                qPrintable(QGuiApplication::platformName()));
    std::printf("%-46s %9s %10s %14s %10s\n", "case", "work ms", "+paint ms", "+paint cpu ms", "target ms");
    bool all_met = true;
    for (const auto& r : rows) {
        // Wall time with paint depends on the machine's other load; its processor time does not.
        const bool met = r.work_ms < r.target_ms && r.painted_cpu_ms < r.target_ms;
        all_met = all_met && met;
        std::printf("%-46s %9.2f %10.2f %14.2f %10.0f  %s\n", r.name.c_str(), r.work_ms, r.painted_ms,
                    r.painted_cpu_ms, r.target_ms, met ? "ok" : "MISSED");
    }
    return all_met ? 0 : 1;
}

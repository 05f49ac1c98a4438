// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>
#include <vector>

#include "core/model/data_provider.h"
#include "core/nsga2/nsga2_hypervolume.h"
#include "core/portfolio/quick_optimization.h"
#include "core/portfolio/topsis.h"
#include "optimizer_fixtures.h"
#include "test_support.h"

using velmora::test::fixed;
using velmora::test::fixed_text;

using namespace velmora;
using nsga2::Point2;

namespace {

// The quick run at seed 42 reached 0.9935 of the reference front's hypervolume when this floor
// was set; a tournament that prefers the worse rank falls to about 0.973.
constexpr double HYPERVOLUME_FLOOR = 0.9935 - 0.005;

// The points are stored already negated, ready for hypervolume_2d. An empty front is the sign that
// loading failed.
struct ReferenceFront {
    double capital = 0.0;
    Point2 reference{};
    std::vector<Point2> front;
};

// Both objectives are maximized in the fixture; hypervolume_2d minimizes, so they are negated.
Point2 minimized(double annual_return, double profit_probability) { return {-annual_return, -profit_probability}; }

ReferenceFront load_reference() {
    // The fixture directory is a macro set at build time, so the test does not depend on the
    // working directory.
    QFile f(QString(VELMORA_OPTIMIZER_FIXTURES) + "/quick_reference_front.json");
    ReferenceFront r;
    // No error is raised here; the caller asserts on the size of the front. Unreadable JSON ends
    // the same way, because Qt then yields an empty object and an empty array.
    if (!f.open(QIODevice::ReadOnly)) return r;
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    r.capital = o.value("capital").toDouble();
    const QJsonArray ref = o.value("reference_point").toArray();
    // The reference point is negated like the front. Mixing signs would put the points on the
    // wrong side of it and make the area meaningless.
    r.reference = minimized(ref.at(0).toDouble(), ref.at(1).toDouble());
    for (const auto& v : o.value("front").toArray())
        r.front.push_back(minimized(v.toArray().at(0).toDouble(), v.toArray().at(1).toDouble()));
    return r;
}

}  // namespace

TEST(Hypervolume, AreasOfHandComputedSets) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The reference is (3, 3) for each case. In "two steps" the point (1, 2) covers 2 x 1, and (2,
    // 1) adds only the strip below it, 1 x 1. In "three steps" the widths 3, 2 and 1 meet the
    // heights 0.5, 1.5 and 1, giving 5.5.
    const struct {
        const char* name;
        std::vector<Point2> points;
        double area;
    } cases[] = {
        {"empty", {}, 0.0},
        {"one point", {{1, 1}}, 4.0},
        {"two steps", {{1, 2}, {2, 1}}, 2.0 + 1.0},
        {"order does not matter", {{2, 1}, {1, 2}}, 3.0},
        {"dominated and repeated points add nothing", {{1, 2}, {2, 1}, {2, 2}, {1, 2}, {2.5, 2.5}}, 3.0},
        {"outside or on the reference", {{1, 1}, {4, 0}, {3, 0}, {0, 3}}, 4.0},
        {"not a number ignored", {{1, 1}, {nan, 0}, {0, nan}}, 4.0},
        {"three steps", {{0, 2.5}, {1, 1}, {2, 0}}, 3 * 0.5 + 2 * 1.5 + 1 * 1},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(nsga2::hypervolume_2d(c.points, {3, 3}), c.area) << c.name;
}

TEST(OptimizerQuality, QuickRunReachesTheReferenceFront) {
    const ReferenceFront ref = load_reference();
    ASSERT_GT(ref.front.size(), 10u) << "fixture quick_reference_front.json missing or empty";
    const double best = nsga2::hypervolume_2d(ref.front, ref.reference);
    // The share below divides by this area.
    ASSERT_GT(best, 0.0);

    Portfolio options;
    for (auto& o : get_pareto_test_options(test::fixture_expiry())) options.positions.push_back(make_position(o, 1));
    const QuickOptimizationResult run = run_quick_optimization(options, ref.capital, TopsisWeights{});
    ASSERT_FALSE(run.error) << *run.error;
    // The floor was measured with this seed, so another default seed would make the comparison
    // meaningless.
    ASSERT_EQ(run.settings->seed, 42u);
    std::vector<Point2> found;
    // The order, return first and probability second, must match the pairs in the fixture.
    for (const auto& p : run.portfolios)
        found.push_back(minimized(p->annualized_return_on_capital, portfolio_profit_probability(p->positions)));

    const double share = nsga2::hypervolume_2d(found, ref.reference) / best;
    // The floor is 0.9885, low enough for small numeric drift but above the 0.973 of a reversed
    // tournament.
    EXPECT_GE(share, HYPERVOLUME_FLOOR) << found.size() << " portfolios reach " << share << " of the reference";
    // A share above 1 means that the run covers area the reference front does not. The tiny margin
    // only absorbs rounding.
    EXPECT_LE(share, 1.0 + 1e-9) << "better than the reference front: make the fixture again";
}

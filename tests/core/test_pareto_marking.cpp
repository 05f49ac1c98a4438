// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/model/optimizer.h"

using namespace velmora;
using namespace std::chrono;

namespace {

// Builds small portfolios from rows of delta, return and earlier mark, runs compute_pareto_front
// on them and compares the is_pareto marks in list order. Marks are written into the shared
// position records, so the test also checks that the list still holds the same records in the same
// order.
struct Row {
    std::optional<double> delta;
    std::optional<double> ret;
    bool was_marked = false;
};

Portfolio make(const std::vector<Row>& rows) {
    Portfolio p;
    for (const auto& r : rows) {
        auto o = make_option("KO", 60.0, Date{year{2025}, month{1}, day{17}}, "put", 1.0);
        o->delta = r.delta;
        o->annualized_return = r.ret;
        p.positions.push_back(make_position(o, 1, r.was_marked));
    }
    return p;
}

std::vector<bool> marks(const Portfolio& p) {
    std::vector<bool> out;
    for (const auto& pos : p.positions) out.push_back(pos->is_pareto);
    return out;
}

struct Case {
    const char* name;
    std::vector<Row> rows;
    std::vector<bool> expected;
};

}  // namespace

TEST(ParetoMarking, Cases) {
    // In "four deltas" the returns by rising |delta| are 0.08, 0.15, 0.12 and 0.20; 0.12 does not
    // beat the 0.15 before it and stays unmarked. An equal return is not enough either. If no row
    // has both figures, old marks stay; once one has, a row lacking a figure loses its mark.
    const std::vector<Case> cases = {
        {"empty", {}, {}},
        {"four deltas", {{-0.10, 0.08}, {-0.20, 0.15}, {-0.30, 0.12}, {-0.40, 0.20}}, {true, true, false, true}},
        {"equal |delta| in list order", {{-0.20, 0.10}, {-0.20, 0.12}}, {true, true}},
        {"equal |delta| worse second", {{-0.20, 0.12}, {-0.20, 0.10}}, {true, false}},
        {"same return larger |delta|", {{-0.10, 0.10}, {-0.30, 0.10}}, {true, false}},
        {"unordered input", {{-0.40, 0.20}, {-0.10, 0.08}, {0.20, 0.15}}, {true, true, true}},
        {"no candidates keep old marks", {{std::nullopt, 0.10, true}, {-0.2, std::nullopt, false}}, {true, false}},
        {"missing field loses old mark", {{std::nullopt, 0.30, true}, {-0.2, 0.10}}, {false, true}},
    };
    for (const auto& c : cases) {
        Portfolio p = make(c.rows);
        // Copies the pointers, so the comparison below is one of identity and order and is not
        // disturbed by the new marks.
        const auto before = p.positions;
        compute_pareto_front(p);
        EXPECT_EQ(marks(p), c.expected) << c.name;
        EXPECT_EQ(p.positions, before) << c.name << ": order or records changed";
    }
}

TEST(ParetoMarking, ReturnsTheSamePortfolio) {
    auto p = std::make_shared<Portfolio>(make({{-0.1, 0.1}}));
    // Given a shared pointer, the call returns that same pointer, with the marks set in place.
    EXPECT_EQ(compute_pareto_front(p), p);
    EXPECT_TRUE(p->positions[0]->is_pareto);
}

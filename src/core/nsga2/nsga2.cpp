// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/nsga2/nsga2.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <utility>
#include <stdexcept>
#include <string>

#include "core/nsga2/nsga2_ranking.h"
#include "core/nsga2/nsga2_selection.h"
#include "core/nsga2/nsga2_variation.h"
#include "core/support/random.h"

namespace velmora::nsga2 {

// Runs the NSGA-II optimizer over whole-number candidates stored as matrix rows. minimize
// validates the input and hands the initial population to a Run, which repairs it, drops repeated
// rows, evaluates it and then loops through breeding, evaluation and survival. Survival writes the
// rank and crowding values that the next tournament reads, so it must follow each evaluation,
// including the first. Duplicate detection keeps pointers to rows, which therefore must not move
// while a batch is being built. Matrix equality compares just the rows in use, because storage may
// be larger after shrinking.
bool Matrix::operator==(const Matrix& other) const {
    if (rows_ != other.rows_ || cols_ != other.cols_) return false;
    const std::size_t n = rows_ * cols_;
    return std::equal(data_.begin(), data_.begin() + static_cast<std::ptrdiff_t>(n), other.data_.begin());
}

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
// Bounds beyond this cannot be held exactly as whole doubles.
constexpr double LARGEST_WHOLE_BOUND = 9007199254740992.0;  // 2^53
constexpr double COIN = 0.5;

// Sums the positive entries only, so slack in one constraint cannot offset another: {-1, 0.5, 2}
// gives 2.5. A NaN makes the total infinite, the worst violation, and no constraints at all give
// 0, which counts as satisfied.
double total_violation(const double* g, std::size_t n) {
    double v = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        if (std::isnan(g[i])) return INF;
        if (g[i] > 0.0) v += g[i];
    }
    return v;
}

// Remembers rows by pointer for the duplicate check of one generation.
class RowSet {
public:
    // Must run before a batch is checked, with `expected` at least the number of rows to be
    // inserted. The table has a power-of-two size of at least twice that, so masking can replace a
    // modulo and a free slot always remains to end the probing. For 100 rows, doubling from 16
    // stops at 256.
    void reset(std::size_t expected, std::size_t n_var) {
        std::size_t capacity = 16;
        while (capacity < 2 * expected) capacity <<= 1;
        slots_.assign(capacity, Slot{});
        mask_ = capacity - 1;
        if (multipliers_.size() != n_var) {
            // One odd constant per variable: the hash is a sum of independent products, which
            // the processor overlaps, instead of a chain through every entry.
            multipliers_.resize(n_var);
            std::uint64_t state = 0x9E3779B97F4A7C15ull;
            for (auto& m : multipliers_) m = mix(state += 0x9E3779B97F4A7C15ull) | 1u;
        }
    }

    // True when an equal row is present; otherwise remembers `row`, which must stay in place.
    bool contains_or_insert(const double* row) {
        // Linear probing from the hashed slot, wrapping at the end of the table. A row reported as
        // present is not stored, so the caller may overwrite its memory with the next candidate.
        const std::uint64_t h = hash(row);
        for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (!s.row) {
                s = {h, row};
                return false;
            }
            // The stored hash is compared first to avoid most full row comparisons; the full
            // comparison is still needed because different rows can share a hash.
            if (s.hash == h && std::equal(row, row + multipliers_.size(), s.row)) return true;
        }
    }

private:
    static std::uint64_t mix(std::uint64_t h) {
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        return h ^ (h >> 33);
    }

    // Relies on whole-number entries within the int64 range. The cast also maps -0.0 and 0.0 to
    // the same integer, matching std::equal, which treats them as equal. The unsigned sum may
    // wrap, which is harmless for a hash.
    std::uint64_t hash(const double* row) const {
        std::uint64_t h = 0;
        for (std::size_t j = 0; j < multipliers_.size(); ++j)
            h += static_cast<std::uint64_t>(static_cast<std::int64_t>(row[j])) * multipliers_[j];
        return mix(h);
    }

    // A null row marks a free slot; the hash alone cannot, since 0 is a possible hash.
    struct Slot {
        std::uint64_t hash = 0;
        const double* row = nullptr;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint64_t> multipliers_;
    std::size_t mask_ = 0;
};

// The texts reach users behind the optimizer's German prefix, so they are German too.
void validate(const Problem& p, const Config& c, const Matrix& init) {
    // Throws at the first failed check, so later checks can build on earlier ones: the sizes of
    // the bounds are confirmed before the loop indexes them.
    auto fail = [](const std::string& what) { throw std::invalid_argument(what); };
    auto number = [](double v) {
        std::ostringstream s;
        s << v;
        return s.str();
    };
    if (p.n_var == 0) fail("Das Problem hat keine Variablen.");
    if (p.n_obj == 0) fail("Das Problem hat keine Ziele.");
    if (!p.evaluate) fail("Das Problem hat keine Bewertungsfunktion.");
    if (p.lower.size() != p.n_var || p.upper.size() != p.n_var)
        fail("Die Grenzen (" + std::to_string(p.lower.size()) + " untere, " + std::to_string(p.upper.size()) +
             " obere) passen nicht zu " + std::to_string(p.n_var) + " Variablen.");
    for (std::size_t j = 0; j < p.n_var; ++j) {
        const double lo = p.lower[j], hi = p.upper[j];
        // The negated comparison also rejects NaN, and infinities, which equal their own floor,
        // fail the size limit.
        if (!(lo <= hi) || lo != std::floor(lo) || hi != std::floor(hi) || std::abs(lo) > LARGEST_WHOLE_BOUND ||
            std::abs(hi) > LARGEST_WHOLE_BOUND)
            fail("Die Grenzen der Variablen " + std::to_string(j) + " (" + number(lo) + ", " + number(hi) +
                 ") sind keine ganzen Zahlen mit unten <= oben.");
    }
    if (c.pop_size == 0) fail("Die Populationsgröße muss mindestens 1 sein (ist 0).");
    if (c.n_gen < 1) fail("Die Zahl der Generationen muss mindestens 1 sein (ist " + std::to_string(c.n_gen) + ").");
    if (c.mating_rounds < 1)
        fail("Die Zahl der Paarungsrunden muss mindestens 1 sein (ist " + std::to_string(c.mating_rounds) + ").");
    const std::pair<const char*, double> probabilities[] = {
        {"Kreuzungswahrscheinlichkeit", c.crossover_probability},
        {"Kreuzungswahrscheinlichkeit je Variable", c.crossover_variable_probability},
        {"Mutationswahrscheinlichkeit", c.mutation_probability},
        {"Mutationswahrscheinlichkeit je Variable", c.mutation_variable_probability}};
    // Written as a negated range so that NaN is refused too.
    for (const auto& [name, q] : probabilities)
        if (!(q >= 0.0 && q <= 1.0)) fail(std::string("Die ") + name + " muss zwischen 0 und 1 liegen (ist " + number(q) + ").");
    if (!(c.crossover_eta >= 0.0) || !(c.mutation_eta >= 0.0))
        fail("Die Verteilungsindizes dürfen nicht negativ sein (Kreuzung " + number(c.crossover_eta) + ", Mutation " +
             number(c.mutation_eta) + ").");
    if (init.rows() == 0) fail("Die Startpopulation ist leer.");
    if (init.cols() != p.n_var)
        fail("Die Startpopulation hat " + std::to_string(init.cols()) + " Spalten statt einer je Variable (" +
             std::to_string(p.n_var) + ").");
}

// Holds the state of one run: the current population (pop_), the children of a generation (off_)
// and the buffers in which survivors are assembled (next_). They are reused between generations to
// avoid fresh allocations.
class Run {
public:
    Run(const Problem& p, const Config& c)
        : p_(p), c_(c), rng_(c.seed), variation_(p, c), n_var_(p.n_var), n_obj_(p.n_obj), n_con_(p.n_constr),
          pop_x_(0, n_var_), pop_f_(0, n_obj_), pop_g_(0, n_con_), off_x_(0, n_var_), off_f_(0, n_obj_),
          off_g_(0, n_con_), next_x_(0, n_var_), next_f_(0, n_obj_), child_a_(n_var_), child_b_(n_var_) {}

    Result execute(Matrix init) {
        // Repair comes before the duplicate check, since rows that differ at first may be equal
        // once rounded and clamped.
        for (std::size_t r = 0; r < init.rows(); ++r) variation_.repair(init.row(r));
        seen_.reset(init.rows(), n_var_);
        // Takes its full size before the first insertion, because growing later could move rows
        // that seen_ points to.
        pop_x_.resize_rows(init.rows());
        std::size_t n = 0;
        for (std::size_t r = 0; r < init.rows(); ++r) {
            std::copy_n(init.row(r), n_var_, pop_x_.row(n));
            // n advances only for a new row, so a repeated one is overwritten by the next copy.
            // For rows A, A, B, the second A lands in row 1 and B then replaces it.
            if (!seen_.contains_or_insert(pop_x_.row(n))) ++n;
        }
        pop_x_.resize_rows(n);
        evaluate(pop_x_, pop_f_, pop_g_, pop_cv_);
        // Without offspring this call still supplies the ranks and crowding the first tournament
        // needs, and cuts an initial population larger than pop_size. A smaller one stays as it is
        // and can grow in later generations.
        survive(n, 0, std::min(c_.pop_size, n));

        // Starts at 1 because the initial evaluation is the first generation; n_gen = 1 breeds
        // nothing.
        for (int gen = 1; gen < c_.n_gen; ++gen) {
            const std::size_t n_off = make_offspring();
            // The population stays unchanged, but the generator has moved on, so a later
            // generation may still find new children.
            if (n_off == 0) continue;
            evaluate(off_x_, off_f_, off_g_, off_cv_);
            survive(pop_x_.rows(), n_off, std::min(c_.pop_size, pop_x_.rows() + n_off));
        }
        return result();
    }

private:
    void evaluate(const Matrix& x, Matrix& f, Matrix& g, std::vector<double>& cv) {
        f.resize_rows(x.rows());
        g.resize_rows(x.rows());
        p_.evaluate(x, f, g);
        evaluations_ += x.rows();
        cv.resize(x.rows());
        for (std::size_t r = 0; r < x.rows(); ++r) {
            double* fr = f.row(r);
            // Ranking and sorting need ordered values, and NaN would break their comparisons.
            // Infinity makes the objective the worst possible under minimization.
            for (std::size_t k = 0; k < n_obj_; ++k)
                if (std::isnan(fr[k])) fr[k] = INF;
            cv[r] = total_violation(g.row(r), n_con_);
        }
    }

    std::size_t tournament() {
        const std::size_t n = pop_x_.rows();
        // The two draws are independent, so a member can meet itself. Separate statements fix
        // their order, which reproducible results depend on.
        const auto a = static_cast<std::size_t>(rng_.integer(0, static_cast<std::int64_t>(n) - 1));
        const auto b = static_cast<std::size_t>(rng_.integer(0, static_cast<std::int64_t>(n) - 1));
        return tournament_winner(a, b, pop_rank_, pop_crowd_, [this] { return rng_.uniform() < COIN; });
    }

    // Fills off_x_ with admitted children and returns how many there are.
    std::size_t make_offspring() {
        const std::size_t n_pop = pop_x_.rows(), wanted = c_.pop_size;
        // Full size up front keeps admitted rows in place while seen_ points to them.
        off_x_.resize_rows(wanted);
        seen_.reset(n_pop + wanted, n_var_);
        // Entering the parents first makes a child that equals one of them count as a duplicate.
        for (std::size_t r = 0; r < n_pop; ++r) seen_.contains_or_insert(pop_x_.row(r));

        std::size_t n_off = 0;
        auto admit = [&](const std::vector<double>& child) {
            // A mating yields two children, so the second can arrive when the last row is already
            // filled; writing it would run past the batch.
            if (n_off == wanted) return;
            std::copy_n(child.data(), n_var_, off_x_.row(n_off));
            if (!seen_.contains_or_insert(off_x_.row(n_off))) ++n_off;
        };
        // Half of rounds × wanted, rounded up, as each mating yields two children: one round for 5
        // wanted gives 3 matings. The limit ends the loop when few unseen candidates are left.
        const std::size_t max_matings = (static_cast<std::size_t>(c_.mating_rounds) * wanted + 1) / 2;
        for (std::size_t m = 0; m < max_matings && n_off < wanted; ++m) {
            const std::size_t a = tournament(), b = tournament();
            variation_.breed(pop_x_.row(a), pop_x_.row(b), child_a_.data(), child_b_.data(), rng_);
            admit(child_a_);
            admit(child_b_);
        }
        off_x_.resize_rows(n_off);
        return n_off;
    }

    // Keeps `keep` of the population (first n_pop) and the offspring (next n_off).
    void survive(std::size_t n_pop, std::size_t n_off, std::size_t keep) {
        // Both groups share one index range: with 100 parents, index 130 is offspring row 30.
        // `keep` must not exceed m, since the copy loop below reads that many chosen entries.
        const std::size_t m = n_pop + n_off;
        fptr_.resize(m);
        cv_.resize(m);
        for (std::size_t i = 0; i < m; ++i) {
            fptr_[i] = i < n_pop ? pop_f_.row(i) : off_f_.row(i - n_pop);
            cv_[i] = i < n_pop ? pop_cv_[i] : off_cv_[i - n_pop];
        }
        ranker_.rank(m, fptr_.data(), cv_.data(), n_obj_);
        // Members of infeasible fronts keep distance 0, so the stable sort leaves them in front
        // order if such a front is cut.
        crowd_.assign(m, 0.0);
        chosen_.clear();
        for (std::size_t k = 0; k < ranker_.fronts() && chosen_.size() < keep; ++k) {
            const auto front = ranker_.front(k);
            // Distances are computed over the whole front before any cut, and survivors keep those
            // values. sorted_ is handed over as a work buffer here, so it is filled with the front
            // only afterwards.
            if (ranker_.front_is_feasible(k)) crowding_distances(front, fptr_.data(), n_obj_, crowd_, sorted_);
            if (chosen_.size() + front.size() <= keep) {
                chosen_.insert(chosen_.end(), front.begin(), front.end());
                continue;
            }
            // Only part of this front fits, and the widest spaced members go first. With keep =
            // 100, 80 chosen and a front of 35, the top 20 are taken and the loop ends.
            sorted_.assign(front.begin(), front.end());
            std::stable_sort(sorted_.begin(), sorted_.end(), [&](int a, int b) { return crowd_[a] > crowd_[b]; });
            sorted_.resize(keep - chosen_.size());
            chosen_.insert(chosen_.end(), sorted_.begin(), sorted_.end());
        }

        // Survivors go into separate buffers because fptr_ still points into pop_f_ and off_f_;
        // writing in place could overwrite rows yet to be copied.
        next_x_.resize_rows(keep);
        next_f_.resize_rows(keep);
        next_cv_.resize(keep);
        next_rank_.resize(keep);
        next_crowd_.resize(keep);
        for (std::size_t r = 0; r < keep; ++r) {
            const auto i = static_cast<std::size_t>(chosen_[r]);
            const double* x = i < n_pop ? pop_x_.row(i) : off_x_.row(i - n_pop);
            std::copy_n(x, n_var_, next_x_.row(r));
            std::copy_n(fptr_[i], n_obj_, next_f_.row(r));
            next_cv_[r] = cv_[i];
            next_rank_[r] = ranker_.ranks()[i];
            next_crowd_[r] = crowd_[i];
        }
        // Swapping hands over the storage without copying. Constraint values are not carried
        // along, as later steps need only the violation totals.
        std::swap(pop_x_, next_x_);
        std::swap(pop_f_, next_f_);
        std::swap(pop_cv_, next_cv_);
        std::swap(pop_rank_, next_rank_);
        std::swap(pop_crowd_, next_crowd_);
    }

    Result result() {
        const std::size_t n = pop_x_.rows();
        fptr_.resize(n);
        for (std::size_t i = 0; i < n; ++i) fptr_[i] = pop_f_.row(i);
        // Ranks afresh because the ranker still holds indices of the last merged set, not rows of
        // the final population.
        ranker_.rank(n, fptr_.data(), pop_cv_.data(), n_obj_);
        Result r{Matrix(0, n_var_), Matrix(0, n_obj_), {}, evaluations_};
        for (std::size_t i = 0; i < n; ++i) {
            // Both tests are needed: when no member is feasible, the least violating ones get rank
            // 0 themselves.
            if (pop_cv_[i] > 0.0 || ranker_.ranks()[i] != 0) continue;
            const std::size_t row = r.x.rows();
            r.x.resize_rows(row + 1);
            r.f.resize_rows(row + 1);
            std::copy_n(pop_x_.row(i), n_var_, r.x.row(row));
            std::copy_n(pop_f_.row(i), n_obj_, r.f.row(row));
            r.violation.push_back(pop_cv_[i]);
        }
        return r;
    }

    // Problem and config are held by reference and must outlive the run.
    const Problem& p_;
    const Config& c_;
    Random rng_;
    const Variation variation_;
    // Declared ahead of the matrices and child buffers, whose initializers read these counts;
    // members are initialized in declaration order.
    const std::size_t n_var_, n_obj_, n_con_;
    std::size_t evaluations_ = 0;

    Matrix pop_x_, pop_f_, pop_g_;
    std::vector<double> pop_cv_, pop_crowd_;
    std::vector<int> pop_rank_;
    Matrix off_x_, off_f_, off_g_;
    std::vector<double> off_cv_;
    Matrix next_x_, next_f_;
    std::vector<double> next_cv_, next_crowd_;
    std::vector<int> next_rank_;

    std::vector<double> child_a_, child_b_;
    // Holds pointers into pop_x_ and off_x_, which go stale once survive swaps the buffers, hence
    // the reset before each use.
    RowSet seen_;
    Ranker ranker_;
    std::vector<const double*> fptr_;
    std::vector<double> cv_, crowd_;
    std::vector<int> chosen_, sorted_;
};

}  // namespace

Result minimize(const Problem& problem, const Config& config, Matrix initial_population) {
    // Must come first, as Run does not repeat these checks: an empty population, for example,
    // would leave the tournament nothing to draw from.
    validate(problem, config, initial_population);
    Run run(problem, config);
    return run.execute(std::move(initial_population));
}

}  // namespace velmora::nsga2

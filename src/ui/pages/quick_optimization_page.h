// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Page 0: tickers, a capital figure and the TOPSIS weights on a triangle. The page checks its
// inputs and asks the window to run the quick optimization (optimize_requested); when the
// results arrive it shows the best three front-1 portfolios as boxes with two comparison charts.

#include <QVariantMap>
#include <QWidget>

#include <optional>
#include <vector>

#include "core/model/models.h"
#include "core/portfolio/quick_optimization.h"
#include "core/portfolio/topsis.h"
#include "core/session/session.h"

class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace velmora {

class CapitalLineEdit;
class MainTileGroupBox;
class TriangleWeightWidget;

// Keys "return", "profit_probability", "diversification"; a missing key counts as 0.
TopsisWeights topsis_weights_from_map(const QVariantMap& weights);

class QuickOptimizationPage : public QWidget {
    Q_OBJECT
public:
    explicit QuickOptimizationPage(bool test_mode = false, QWidget* parent = nullptr);

    void set_test_mode(bool on);
    void set_optimizing(bool on);
    // The free cash of the book last loaded, for "Use free cash"; `book_loaded` false while no
    // book is loaded (the button then says why it is off).
    void set_free_cash(std::optional<double> free_cash, bool book_loaded);
    bool is_optimizing() const { return _is_optimizing; }
    QVariantMap get_topsis_weights() const;
    // Shows the best three front-1 portfolios of `portfolios` as scored with `weights`.
    void display_results(const std::vector<OptimizedPortfolioPtr>& portfolios, const QVariantMap& weights);
    // The same with the places a quick run has already scored (quick_best_places).
    void display_results(const std::vector<OptimizedPortfolioPtr>& portfolios, const QVariantMap& weights,
                         const std::vector<QuickPlace>& places);
    void retranslate_ui();
    // Session files (quick_page_session.cpp): the page's inputs and shown results, and showing
    // them again. Without a part, or without shown results, the result tiles are hidden.
    SessionQuick session_part() const;
    void restore_session(const std::optional<SessionQuick>& part);

    MainTileGroupBox* settings_tile() const { return settings_tile_; }
    // The result boxes shown, best first.
    const std::vector<QFrame*>& result_boxes() const { return portfolio_boxes; }
    MainTileGroupBox* results_tile() const { return results_tile_; }
    MainTileGroupBox* charts_tile() const { return charts_tile_; }
    // False when the window is too narrow for both tiles in one row: the results then stand below.
    bool results_beside_settings() const;

signals:
    void optimize_requested(const QString& tickers, double max_capital, const QVariantMap& weights, bool test_mode);
    // A result box's "Risk…": the portfolio's positions and name, for the risk dialog.
    void risk_requested(const std::vector<velmora::PositionPtr>& positions, const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _place_results_tile();
    void _build_settings_tile(QWidget* holder);
    void _on_optimize_clicked();
    void _clear_results();
    void _connect_risk_button(QFrame* box, const OptimizedPortfolioPtr& portfolio);
    void _warn(const QString& text);
    void _update_free_cash_button();

    QLineEdit* tickers_edit = nullptr;
    CapitalLineEdit* max_capital_edit = nullptr;
    TriangleWeightWidget* topsis_triangle = nullptr;
    QPushButton* optimize_btn = nullptr;
    QPushButton* use_free_cash_btn = nullptr;
    std::optional<double> free_cash_;
    bool book_loaded_ = false;
    // The result boxes shown, best first.
    std::vector<QFrame*> portfolio_boxes;
    bool _is_optimizing = false;
    bool _test_mode = false;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* page_layout_ = nullptr;
    QHBoxLayout* top_layout_ = nullptr;
    QWidget* settings_holder_ = nullptr;
    MainTileGroupBox* settings_tile_ = nullptr;
    MainTileGroupBox* results_tile_ = nullptr;
    MainTileGroupBox* charts_tile_ = nullptr;
    QVBoxLayout* results_layout_ = nullptr;
    QVBoxLayout* charts_layout_ = nullptr;
    QLabel* tickers_caption_ = nullptr;
    QLabel* capital_caption_ = nullptr;
    // The last results shown, so that a language switch can show them again in the new language;
    // absent while none are shown.
    std::optional<std::vector<OptimizedPortfolioPtr>> shown_portfolios_;
    QVariantMap shown_weights_;
    std::vector<QuickPlace> shown_places_;
};

}  // namespace velmora

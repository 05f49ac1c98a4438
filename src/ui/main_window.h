// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application's only main window: menus, status bar, a sidebar switching four pages, and
// the state those pages share. Background workers never touch it; they report through queued
// signals whose slots run here on the GUI thread.

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <utility>
#include <vector>

#include "core/model/models.h"
#include "core/session/session.h"
#include "option_ev/portfolio_risk.h"
#include "ui/pages/window_state.h"

class QAction;
class QActionGroup;
class QListWidget;
class QMenu;
class QStackedWidget;
class QStatusBar;
class QThread;

namespace velmora {

class PortfolioOptimizationPage;
class ExpectationValuePage;
class PortfolioRiskDialog;
class PositionsPage;
class QuickOptimizationFlow;
class QuickOptimizationPage;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // When the portfolio, expected-value and positions pages are built: with the window, or once
    // its first frame is on screen (the program's start, so the window appears at once).
    enum class PageConstruction { WithWindow, AfterFirstFrame };

    explicit MainWindow(QWidget* parent = nullptr, PageConstruction pages = PageConstruction::WithWindow);

    // The state the pages share; the pages are handed this object, never the window.
    WindowState* state() const { return state_; }

    // Builds the portfolio, expected-value and positions pages if they are not built yet.
    void ensure_pages();

    // --- Session files (main_window_session.cpp).
    // The window's state as a session: what File › Save session writes.
    Session current_session();
    // Saves to `path`, which then is the session's file; the error text, empty on success.
    QString save_session_to(const QString& path);
    // Opens a session file. A file that cannot be opened is refused with a message naming the
    // problem and its place, and nothing on screen changes.
    bool open_session_file(const QString& path);
    const QString& session_path() const { return session_path_; }
    // Results (a scan, an optimization, the manual portfolio) that no session file holds yet.
    bool has_unsaved_results() const { return unsaved_; }
    QMenu* recent_sessions_menu() const { return recent_menu_; }

    QMenu* file_menu() const { return file_menu_; }
    QMenu* settings_menu() const { return settings_menu_; }
    QMenu* help_menu() const { return help_menu_; }
    // The risk dialog, once a page asked for it (main_window_risk.cpp).
    PortfolioRiskDialog* risk_dialog() const { return risk_dialog_; }

public slots:
    void show_about();
    // Closing then skips the question about unsaved results (the program ends on a signal).
    void close_without_asking() { ask_before_close_ = false; }

protected:
    bool event(QEvent* event) override;
    // Asks about unsaved results (save, discard, cancel) unless a run is going; a run going stops.
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Enter on a focused button presses it, as Space does: a button outside a dialog passes it up.
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void _on_menu_changed(int index);
    void _on_language_action_triggered(QAction* action);
    // Settings › Language › "All texts and numbers in this language": stored, shown at once.
    void _on_one_language_toggled(bool on);
    void _open_tws_settings();
    // A page asks for the risk of a portfolio: the one dialog shows it with the expected-value
    // page's settings (main_window_risk.cpp).
    void _open_risk_dialog(const std::vector<velmora::PositionPtr>& positions, const QString& name);
    void _open_risk_dialog_on(const std::vector<velmora::ev::RiskPosition>& positions, const QString& name);
    // The positions page's "Open in Expected Value": that page, on the held put.
    void _open_expected_value_on(const velmora::OptionPtr& option);
private:
    // Session files (main_window_session.cpp).
    void _create_session_actions();
    void _retranslate_session_actions();
    void _rebuild_recent_menu();
    void _update_recent_menu_state();
    void _open_session();
    void _open_recent_session(const QString& path);
    // False when the user cancelled or the file could not be written.
    bool _save_session();
    bool _save_session_as();
    void _restore_session(const Session& session);
    // True when the window may go on (results saved or discarded, or none unsaved).
    bool _confirm_unsaved_results();
    void _set_unsaved(bool unsaved);
    void _update_title();

    void _create_menus();
    // Alt + letter for every menu and entry, chosen anew for the texts of the language.
    void _assign_menu_mnemonics();
    void _create_central_area();
    void _create_quick_optimization_page();
    void _create_portfolio_optimization_page();
    void _create_expectation_value_page();
    void _create_positions_page();
    // What the positions page computes a book with: the expected-value page's settings and the
    // scanner's window of days.
    BookSettings _book_settings() const;
    void _update_language_menu_check();
    void _retranslate_ui();
    void _apply_main_tile_bold_titles();
    void _apply_main_tile_fonts(QWidget* root);
    void _update_portfolio_page_max_widths();
    // While a run goes the window takes no input but File › Exit and closing; focus returns
    // afterwards to where the user was.
    void _on_run_active_changed(bool active);
    // Refused or corrected input is named in the status bar, where it is read without pointing
    // at the field; each input below `root` is connected once.
    void _show_input_notices_of(QWidget* root);
    void _show_input_notice(const QString& message);
    // The field's notice, if the status line still shows it, goes.
    void _clear_input_notice();
    std::vector<QAction*> _actions_blocked_during_runs() const;
    void _retranslate_risk_dialog();

    WindowState* state_ = nullptr;
    // The frame's widgets and pages.
    QAction* testmode_action = nullptr;
    QStatusBar* status = nullptr;
    QListWidget* _sidebar = nullptr;
    QStackedWidget* stacked_widget = nullptr;
    QuickOptimizationPage* quick_optimization_page = nullptr;
    PortfolioOptimizationPage* portfolio_page = nullptr;
    ExpectationValuePage* expectation_value_page = nullptr;
    PositionsPage* positions_page_ = nullptr;
    QuickOptimizationFlow* quick_flow_ = nullptr;
    QPointer<QWidget> focus_before_run_;
    PortfolioRiskDialog* risk_dialog_ = nullptr;
    QMenu* file_menu_ = nullptr;
    QMenu* settings_menu_ = nullptr;
    QMenu* language_menu_ = nullptr;
    QMenu* help_menu_ = nullptr;
    QAction* export_options_action_ = nullptr;
    QAction* exit_action_ = nullptr;
    QAction* tws_action_ = nullptr;
    QAction* about_action_ = nullptr;
    QAction* english_action_ = nullptr;
    QAction* german_action_ = nullptr;
    QAction* one_language_action_ = nullptr;
    QActionGroup* language_group_ = nullptr;
    std::vector<std::pair<QString, QString>> _sidebar_keys;
    bool fonts_applied_ = false;
    QString session_path_;
    bool unsaved_ = false;
    bool ask_before_close_ = true;
    QString input_notice_;  // the last refusal of a field in the status line
    QAction* open_session_action_ = nullptr;
    QAction* save_session_action_ = nullptr;
    QAction* save_session_as_action_ = nullptr;
    QMenu* recent_menu_ = nullptr;
};

}  // namespace velmora

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>
#include <iostream>

#include "core/support/error_log.h"
#include "core/support/i18n.h"
#include "core/model/version.h"
#include "ui/pages/portfolio_optimization_page.h"
#include "ui/pages/expectation_value_page.h"
#include "ui/pages/positions_page.h"
#include "ui/pages/quick_optimization_flow.h"
#include "ui/pages/quick_optimization_page.h"
#include "ui/menu_mnemonics.h"
#include "ui/qt_translations.h"
#include "ui/pages/capital_line_edit.h"
#include "ui/widgets/optimization_progress_dialog.h"
#include "ui/widgets/page_plot.h"
#include "ui/widgets/stepper_input_base.h"

namespace velmora {


namespace {

// Builds the main window from menus, a sidebar and a stack of pages, and routes events between
// them. The first page is made with the window; the other three come from ensure_pages, either at
// once or queued by the sidebar's first paint, and code that needs them earlier calls it first.
// The WindowState object is shared with the pages and the quick flow, and its signals enable
// actions, lock the window during a run and mark results as unsaved. A language change runs
// through _retranslate_ui, which sets the texts again on whatever pages exist.
constexpr int WINDOW_WIDTH = 1400;
constexpr int WINDOW_HEIGHT = 800;
constexpr int SIDEBAR_WIDTH = 240;
constexpr int LANGUAGE_MESSAGE_MS = 3000;
constexpr int INPUT_NOTICE_MS = 10000;
// These are sidebar rows and stack indices at once, so the order of _sidebar_keys and the order in
// which pages are added to the stack must both agree with them.
constexpr int PORTFOLIO_PAGE = 1;
constexpr int EXPECTED_VALUE_PAGE = 2;

QString ready_text() { return i18n::tr("status.ready", "Ready"); }
QString export_options_text() { return i18n::tr("Export options (CSV)…", "Optionen exportieren (CSV)…"); }
QString one_language_text() {
    return i18n::tr("menu.settings.one_language", "All texts and numbers in this language");
}

// Accepts the property as a bool or as the text "true". A widget without it yields an invalid
// variant, whose text is empty, and so does not count.
bool is_main_tile(const QWidget* w) {
    const QVariant v = w->property("mainTile");
    return (v.typeId() == QMetaType::Bool && v.toBool()) || v.toString() == "true";
}

}  // namespace

MainWindow::MainWindow(QWidget* parent, PageConstruction pages) : QMainWindow(parent) {
    setWindowTitle(QString("Velmora v%1").arg(VERSION));
    resize(WINDOW_WIDTH, WINDOW_HEIGHT);
    setMinimumSize(400, 300);
    // Created before the menus and pages, because the test mode action connects to it and the
    // pages take it in their constructors.
    state_ = new WindowState(this);

    _create_menus();

    status = statusBar();
    status->setVisible(true);
    status->showMessage(ready_text());
    // A message whose time is up leaves the ready text, not an empty bar.
    connect(status, &QStatusBar::messageChanged, this, [this](const QString& message) {
        // Showing the ready text emits messageChanged again, this time with a text, so the handler
        // does not go on calling itself.
        if (message.isEmpty()) status->showMessage(ready_text());
    });
    connect(state_->status(), &StatusService::message_requested, status, &QStatusBar::showMessage);
    connect(state_, &WindowState::run_active_changed, this, &MainWindow::_on_run_active_changed);

    _create_central_area();
    if (pages == PageConstruction::WithWindow)
        ensure_pages();
    else
        _sidebar->installEventFilter(this);  // the sidebar paints in the first frame
    connect(state_, &WindowState::working_set_changed, this,
            [this] { export_options_action_->setEnabled(state_->has_options()); });
    // New results make the window's state differ from its session file.
    for (auto signal : {&WindowState::working_set_changed, &WindowState::shared_results_changed,
                        &WindowState::manual_portfolio_changed, &WindowState::account_book_changed})
        connect(state_, signal, this, [this] { _set_unsaved(true); });
    // Emits currentRowChanged and so runs _on_menu_changed(0), which needs only the first page and
    // does not build the others.
    _sidebar->setCurrentRow(0);

    // Runs from the event loop, after the constructor. It may come before or after deferred page
    // building: pages that already exist are covered here, and later ones by ensure_pages through
    // fonts_applied_.
    QTimer::singleShot(0, this, &MainWindow::_apply_main_tile_bold_titles);
}

void MainWindow::_create_menus() {
    file_menu_ = menuBar()->addMenu(i18n::tr("menu.file", "File"));
    _create_session_actions();
    export_options_action_ =
        file_menu_->addAction(export_options_text(), this, [this] {
            // portfolio_page is null until the pages are built.
            ensure_pages();
            portfolio_page->export_options_csv();
        });
    export_options_action_->setEnabled(false);
    file_menu_->addSeparator();
    exit_action_ = file_menu_->addAction(i18n::tr("menu.exit", "Exit"), this, &QWidget::close);

    settings_menu_ = menuBar()->addMenu(i18n::tr("menu.settings", "Settings"));
    tws_action_ = settings_menu_->addAction(i18n::tr("menu.settings.tws", "TWS Connection"), this,
                                            &MainWindow::_open_tws_settings);
    language_menu_ = settings_menu_->addMenu(i18n::tr("menu.settings.language", "Language"));
    language_group_ = new QActionGroup(this);
    language_group_->setExclusive(true);
    english_action_ = language_menu_->addAction("English");
    german_action_ = language_menu_->addAction("Deutsch");
    for (QAction* a : {english_action_, german_action_}) {
        a->setCheckable(true);
        language_group_->addAction(a);
    }
    // The group's `triggered` comes from a user's choice and not from setChecked, so syncing the
    // check marks in _update_language_menu_check does not start another language change.
    connect(language_group_, &QActionGroup::triggered, this, &MainWindow::_on_language_action_triggered);
    _update_language_menu_check();
    language_menu_->addSeparator();
    one_language_action_ = language_menu_->addAction(one_language_text());
    one_language_action_->setObjectName("oneLanguageAction");
    one_language_action_->setCheckable(true);
    // Set before `toggled` is connected. The other way round, a stored "on" would run the handler
    // here, which writes to `status` before the constructor has assigned it.
    one_language_action_->setChecked(i18n::one_language());
    connect(one_language_action_, &QAction::toggled, this, &MainWindow::_on_one_language_toggled);

    help_menu_ = menuBar()->addMenu(i18n::tr("menu.help", "Help"));
    about_action_ = help_menu_->addAction(i18n::tr("menu.help.about", "About"), this, &MainWindow::show_about);
    testmode_action = help_menu_->addAction(i18n::tr("Test mode (dummy data)", "Testmodus (Dummy-Daten)"));
    testmode_action->setObjectName("testModeAction");
    testmode_action->setCheckable(true);
    testmode_action->setChecked(false);
    connect(testmode_action, &QAction::toggled, state_, &WindowState::set_test_mode);
    testmode_action->setToolTip(i18n::tr("testmode.tooltip",
                                   "Shows optimization with dummy data. For testing without TWS connection."));
    help_menu_->setToolTipsVisible(true);
    // Comes last so that the action lists are complete when they are passed on.
    _assign_menu_mnemonics();
}

void MainWindow::_assign_menu_mnemonics() {
    assign_mnemonics(menuBar()->actions());
    // The language menu is a submenu with actions of its own, so it needs its own pass besides the
    // one for the settings menu.
    for (QMenu* menu : {file_menu_, settings_menu_, language_menu_, help_menu_}) assign_mnemonics(menu->actions());
}

void MainWindow::_create_central_area() {
    auto* central = new QWidget(this);
    central->setProperty("workPage", "true");
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* sidebar_box = new QWidget(central);
    sidebar_box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* sidebar_layout = new QVBoxLayout(sidebar_box);
    sidebar_layout->setContentsMargins(0, 0, 0, 0);
    sidebar_layout->setSpacing(0);
    _sidebar = new QListWidget(sidebar_box);
    _sidebar->setObjectName("sidebar");
    _sidebar->setFixedWidth(SIDEBAR_WIDTH);
    _sidebar->setProperty("sidebar", "true");
    _sidebar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _sidebar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    sidebar_layout->addWidget(_sidebar);
    layout->addWidget(sidebar_box);

    stacked_widget = new QStackedWidget(central);
    stacked_widget->setObjectName("pages");
    stacked_widget->setProperty("workPage", "true");
    // Stretch 1 gives the pages all the width the fixed sidebar leaves.
    layout->addWidget(stacked_widget, 1);
    setCentralWidget(central);

    // The order here sets the page each row opens. Key and fallback text are kept so that
    // _retranslate_ui can translate every row again by its index.
    _sidebar_keys = {{"sidebar.quick", "Quick Optimization"},
                     {"sidebar.portfolio", "Portfolio Optimization"},
                     {"sidebar.ev_beta", "Beta: Expected Value"},
                     {"sidebar.positions", "My Positions"}};
    for (const auto& [key, text] : _sidebar_keys) _sidebar->addItem(i18n::tr(key, text));
    // Connected after the rows are added, so filling the list cannot call _on_menu_changed while
    // the stack is still empty.
    connect(_sidebar, &QListWidget::currentRowChanged, this, &MainWindow::_on_menu_changed);

    _create_quick_optimization_page();
}

void MainWindow::ensure_pages() {
    // portfolio_page doubles as the "already built" mark, which makes repeated calls cheap. The
    // calls below must keep their order: they give the pages the stack indices 1, 2 and 3.
    if (portfolio_page) return;
    _create_portfolio_optimization_page();
    _create_expectation_value_page();
    _create_positions_page();
    // Searches the whole stack, the first page included; its inputs are connected already, and the
    // unique connections keep them from reporting twice.
    _show_input_notices_of(stacked_widget);
    // Built after the first tile fonts were applied: these pages get theirs now.
    if (fonts_applied_) _apply_main_tile_fonts(stacked_widget);
    // A resize before the pages existed had no effect on them, so the widths are worked out now.
    _update_portfolio_page_max_widths();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _sidebar && event->type() == QEvent::Paint) {
        // Only the first paint matters; with the filter gone, later paints queue nothing.
        _sidebar->removeEventFilter(this);
        // Queued: the frame being painted reaches the screen before the pages are built.
        QTimer::singleShot(0, this, &MainWindow::ensure_pages);
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the number pad carries KeypadModifier. Masking it out lets both keys count as
    // plain, while Ctrl+Enter and the like go on to the base class.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    // A focused button in another window, such as a dialog, is left alone.
    if (enter && plain && button && button->isEnabled() && button->window() == this) {
        button->animateClick();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::_create_quick_optimization_page() {
    quick_optimization_page = new QuickOptimizationPage(state_->test_mode(), stacked_widget);
    connect(quick_optimization_page, &QuickOptimizationPage::risk_requested, this, &MainWindow::_open_risk_dialog);
    connect(state_, &WindowState::test_mode_changed, quick_optimization_page, &QuickOptimizationPage::set_test_mode);
    connect(state_, &WindowState::account_book_changed, quick_optimization_page, [this] {
        // Tells two cases apart for the page: without a book it gets no amount and `false`, with a
        // book that lacks the free cash figure it gets no amount and `true`.
        const AccountBookPtr& book = state_->account_book();
        quick_optimization_page->set_free_cash(book ? book->account.free_cash : std::nullopt, book != nullptr);
    });
    quick_flow_ = new QuickOptimizationFlow(quick_optimization_page, state_, this);
    // The quick run's results show on the portfolio page too: it is built before they arrive.
    connect(quick_flow_, &QuickOptimizationFlow::results_arriving, this, &MainWindow::ensure_pages);
    // The first widget added, so it has stack index 0, matching the first sidebar row.
    stacked_widget->addWidget(quick_optimization_page);
    _show_input_notices_of(quick_optimization_page);
}
void MainWindow::_create_portfolio_optimization_page() {
    portfolio_page = new PortfolioOptimizationPage(state_, stacked_widget);
    connect(portfolio_page, &PortfolioOptimizationPage::risk_requested, this, &MainWindow::_open_risk_dialog);
    stacked_widget->addWidget(portfolio_page);
}
void MainWindow::_create_expectation_value_page() {
    // Inputs and results together are taller and wider than a small window: they scroll.
    auto* scroll = new QScrollArea(stacked_widget);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setProperty("workPage", "true");
    // The page belongs to the scroll area, and the stack holds the scroll area. Code that wants
    // the page itself must use this member, not the stack's widget at that index.
    expectation_value_page = new ExpectationValuePage(state_, scroll);
    scroll->setWidget(expectation_value_page);
    stacked_widget->addWidget(scroll);
}

void MainWindow::_create_positions_page() {
    // Passes a callback instead of values, so each call reads the inputs as they are at that
    // moment.
    positions_page_ = new PositionsPage(state_, [this] { return _book_settings(); }, stacked_widget);
    connect(positions_page_, &PositionsPage::ev_requested, this, &MainWindow::_open_expected_value_on);
    connect(positions_page_, &PositionsPage::risk_requested, this, &MainWindow::_open_risk_dialog_on);
    stacked_widget->addWidget(positions_page_);
}

BookSettings MainWindow::_book_settings() const {
    BookSettings settings;
    // A page that is not built yet leaves its part of the settings at the defaults. ensure_pages
    // creates both sources before the positions page that asks for them.
    if (expectation_value_page) settings.params = expectation_value_page->_get_params();
    if (portfolio_page) {
        const ScanParameters scanner = portfolio_page->scanner_inputs();
        settings.window = RollWindow{scanner.min_days, scanner.max_days};
    }
    return settings;
}

void MainWindow::_open_expected_value_on(const OptionPtr& option) {
    ensure_pages();
    // The option is handed over before the row changes. setCurrentRow then switches the stack
    // through _on_menu_changed; if the row is current already, no signal comes and the page simply
    // stays in front.
    expectation_value_page->show_option(option);
    _sidebar->setCurrentRow(EXPECTED_VALUE_PAGE);
}

bool MainWindow::event(QEvent* event) {
    // Menu entries have no status tips: hovering them would only wipe the program's message.
    if (event->type() == QEvent::StatusTip) return true;
    return QMainWindow::event(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A run going is stopped as the window closes; its results are not there to be saved.
    if (ask_before_close_ && !state_->run_active() && !_confirm_unsaved_results()) {
        // Ignoring the event keeps the window open. The return is needed too, since the base
        // handler would accept the event again.
        event->ignore();
        return;
    }
    // Closing ends the program: every run stops now, and its dialog goes with the window.
    if (state_->run_active()) state_->request_stop_runs();
    QMainWindow::closeEvent(event);
}

// One list serves both locking and unlocking, so an action added here is covered in both
// directions. Submenus are blocked through their menu action. Exit is not in the list: the window
// can be closed during a run, which closeEvent handles.
std::vector<QAction*> MainWindow::_actions_blocked_during_runs() const {
    // Opening or saving a session mid-run would show or store results the run is about to replace.
    return {export_options_action_, tws_action_, language_menu_->menuAction(), about_action_, testmode_action,
            open_session_action_, save_session_action_, save_session_as_action_, recent_menu_->menuAction()};
}

void MainWindow::_on_run_active_changed(bool active) {
    if (active) {
        // Read before the central widget is disabled, because disabling it takes the focus away
        // from the widget inside.
        focus_before_run_ = focusWidget();
        centralWidget()->setEnabled(false);
        for (QAction* a : _actions_blocked_during_runs()) a->setEnabled(false);
        return;
    }
    centralWidget()->setEnabled(true);
    // Enables the whole list first; the two lines after it then correct the entries whose state
    // depends on content. In the other order, export would end up enabled without any options.
    for (QAction* a : _actions_blocked_during_runs()) a->setEnabled(true);
    _update_recent_menu_state();
    export_options_action_->setEnabled(state_->has_options());
    // After the result has been shown and the dialog has gone: the user goes on where they were.
    // The dialog had the activation; without a window manager to hand it back, the window takes it.
    QTimer::singleShot(0, this, [this] {
        // Another run may have started before this queued call is reached; focus and activation
        // are then left to that run's end.
        if (state_->run_active()) return;
        QWidget* active = QApplication::activeWindow();
        // Takes the activation only when no window of the program has it or the progress dialog
        // still does, so another dialog opened meanwhile keeps it.
        if (!isActiveWindow() && (!active || qobject_cast<OptimizationProgressDialog*>(active))) activateWindow();
        // The widget may have been disabled or hidden by the results, for example by a page
        // change; the focus then stays where it is.
        if (focus_before_run_ && focus_before_run_->isEnabled() && focus_before_run_->isVisible())
            focus_before_run_->setFocus(Qt::OtherFocusReason);
    });
}

void MainWindow::_show_input_notices_of(QWidget* root) {
    for (auto* stepper : root->findChildren<StepperInputBase*>()) {
        // The unique flag lets this run again over widgets that are already connected. Qt supports
        // it for member functions but not for lambdas, so these slots must stay methods.
        connect(stepper, &StepperInputBase::notice_shown, this, &MainWindow::_show_input_notice, Qt::UniqueConnection);
        connect(stepper, &StepperInputBase::notice_cleared, this, &MainWindow::_clear_input_notice, Qt::UniqueConnection);
    }
    for (auto* capital : root->findChildren<CapitalLineEdit*>()) {
        connect(capital, &CapitalLineEdit::notice_shown, this, &MainWindow::_show_input_notice, Qt::UniqueConnection);
        connect(capital, &CapitalLineEdit::notice_cleared, this, &MainWindow::_clear_input_notice, Qt::UniqueConnection);
    }
}

void MainWindow::_show_input_notice(const QString& message) {
    // Remembered so that _clear_input_notice can tell its own message from one that has replaced
    // it.
    input_notice_ = message;
    status->showMessage(message, INPUT_NOTICE_MS);
}

void MainWindow::_clear_input_notice() {
    // Clears only while the notice is still on display, so a newer message from elsewhere
    // survives. Clearing emits an empty messageChanged, which brings the ready text back.
    if (!input_notice_.isEmpty() && status->currentMessage() == input_notice_) status->clearMessage();
    input_notice_.clear();
}

void MainWindow::_on_menu_changed(int index) {
    // The list reports -1 when no row is current.
    if (index < 0) return;
    // Row 0 is left out so that selecting it at startup does not build the other pages before the
    // first frame.
    if (index != 0) ensure_pages();
    stacked_widget->setCurrentIndex(index);
    // The page is told after the stack has switched, so it is already the current one when
    // page_shown runs.
    if (index == PORTFOLIO_PAGE) portfolio_page->page_shown();
    if (index == EXPECTED_VALUE_PAGE) expectation_value_page->_refresh_options_from_source();
}

void MainWindow::_update_portfolio_page_max_widths() {
    if (portfolio_page) portfolio_page->_update_portfolio_page_max_widths();
}

void MainWindow::_open_tws_settings() {
    ensure_pages();
    portfolio_page->show_tws_connection_dialog();
}

void MainWindow::_update_language_menu_check() {
    const QString lang = i18n::get_language();
    english_action_->setChecked(lang == "en");
    german_action_->setChecked(lang == "de");
}

void MainWindow::_on_language_action_triggered(QAction* action) {
    const bool english = action == english_action_;
    // The language must change first, since every text fetched below is looked up in the current
    // one.
    i18n::set_language(english ? "en" : "de");
    apply_qt_translations(i18n::get_language());
    _update_language_menu_check();
    _retranslate_ui();
    // Shown after _retranslate_ui and fetched in the new language, so the confirmation is the last
    // message set and replaces a ready text renewed there.
    status->showMessage(english ? i18n::tr("Language set to English.", "Sprache auf Englisch gesetzt.")
                                : i18n::tr("Language set to German.", "Sprache auf Deutsch gesetzt."),
                        LANGUAGE_MESSAGE_MS);
}

void MainWindow::_on_one_language_toggled(bool on) {
    i18n::set_one_language(on);
    _retranslate_ui();
    status->showMessage(on ? i18n::tr("status.one_language_on", "All texts and numbers are now shown in this language.")
                           : i18n::tr("status.one_language_off",
                                      "Scan and chart texts and numbers are shown in their fixed form again."),
                        LANGUAGE_MESSAGE_MS);
}

void MainWindow::_retranslate_ui() {
    // An exception skips the steps after it, so some texts may stay in the former language, but it
    // is printed here and does not pass into Qt's event handling.
    try {
        file_menu_->setTitle(i18n::tr("menu.file", "File"));
        _retranslate_session_actions();
        export_options_action_->setText(export_options_text());
        exit_action_->setText(i18n::tr("menu.exit", "Exit"));
        settings_menu_->setTitle(i18n::tr("menu.settings", "Settings"));
        tws_action_->setText(i18n::tr("menu.settings.tws", "TWS Connection"));
        language_menu_->setTitle(i18n::tr("menu.settings.language", "Language"));
        one_language_action_->setText(one_language_text());
        help_menu_->setTitle(i18n::tr("menu.help", "Help"));
        about_action_->setText(i18n::tr("menu.help.about", "About"));
        testmode_action->setText(i18n::tr("Test mode (dummy data)", "Testmodus (Dummy-Daten)"));
        testmode_action->setToolTip(i18n::tr("testmode.tooltip",
                                       "Shows optimization with dummy data. For testing without TWS connection."));

        // Bounded by both the list and the key table, so neither is read past its end if their
        // lengths differ.
        for (int i = 0; i < _sidebar->count() && i < int(_sidebar_keys.size()); ++i)
            _sidebar->item(i)->setText(i18n::tr(_sidebar_keys[i].first, _sidebar_keys[i].second));

        if (quick_optimization_page) quick_optimization_page->retranslate_ui();

        const QString current = status->currentMessage();
        // The language has already changed, so the text on display is still the former one and a
        // comparison with ready_text() would miss it. Other messages are left until they expire.
        if (current == "Ready" || current == "Bereit") status->showMessage(ready_text());

        if (portfolio_page) portfolio_page->retranslate_ui();
        if (expectation_value_page) expectation_value_page->retranslate_ui();
        if (positions_page_) positions_page_->retranslate_ui();
        _retranslate_risk_dialog();
        // Numbers in the inputs and on the plots' axes in the notation shown (the one-language option).
        for (auto* stepper : findChildren<StepperInputBase*>()) stepper->retranslate_ui();
        // findChildren searches the whole tree below the window, so plots inside pages are reached
        // without the pages passing the call on.
        for (auto* plot : findChildren<PagePlot*>()) plot->apply_number_notation();
        // Comes after the texts and menu titles have been replaced, since the mnemonics have to
        // fit the new ones.
        _assign_menu_mnemonics();
    } catch (...) {
        std::cout << describe_exception(std::current_exception()).toStdString() << std::flush;
    }
}

void MainWindow::show_about() {
    // The text is rich text, so translations are escaped to keep a "<" or "&" from being read as
    // markup. One arg call with all values fills the places in a single pass, so a "%1" inside a
    // value is not replaced.
    const QString text =
        QString("<h2>%1</h2><p><b>%2:</b> %3</p><p>%4</p><p>%5</p>")
            .arg(i18n::tr("about.heading", "Velmora").toHtmlEscaped(),
                 i18n::tr("about.version", "Version").toHtmlEscaped(), QString(VERSION),
                 i18n::tr("about.tagline", "Portfolio optimization for cash-secured puts").toHtmlEscaped(),
                 i18n::tr("about.license", "Free software under the GNU GPL, version 3 or later").toHtmlEscaped());
    QMessageBox::about(this, i18n::tr("about.title", "About Velmora"), text);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    const QPoint before = pos();
    QMainWindow::resizeEvent(event);
    // If the window's position differs after the base handling, it is moved back to where it was
    // when the event arrived.
    if (pos() != before) move(before);
    _update_portfolio_page_max_widths();
}

void MainWindow::_apply_main_tile_bold_titles() {
    if (!QApplication::instance()) return;
    // From here on, ensure_pages sets the fonts of pages it builds itself.
    fonts_applied_ = true;
    _apply_main_tile_fonts(this);
}

void MainWindow::_apply_main_tile_fonts(QWidget* root) {
    QFont title_font = QApplication::font();
    title_font.setPointSize(12);
    title_font.setBold(true);
    QFont content_font = QApplication::font();
    content_font.setPointSize(11);
    content_font.setBold(false);
    // The sheet draws button texts at weight 600; a button measured with the normal content font
    // would be sized too narrow for its own text and cut it.
    QFont button_font = content_font;
    button_font.setWeight(QFont::DemiBold);
    for (QGroupBox* box : root->findChildren<QGroupBox*>()) {
        if (!is_main_tile(box)) continue;
        // Child widgets inherit the box's font, so without the loop below everything inside the
        // tile would turn bold at 12 points like the title.
        box->setFont(title_font);
        for (QWidget* child : box->findChildren<QWidget*>())
            child->setFont(qobject_cast<QPushButton*>(child) ? button_font : content_font);
    }
}

}  // namespace velmora

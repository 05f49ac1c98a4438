// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's session files: File › Open session, Open recent, Save session and Save
// session as; the file name and unsaved mark in the title; the question about unsaved results
// before the window closes or another session replaces them.

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

#include "core/model/version.h"
#include "core/support/i18n.h"
#include "ui/main_window.h"
#include "ui/menu_mnemonics.h"
#include "ui/pages/portfolio_optimization_page.h"
#include "ui/pages/quick_optimization_page.h"
#include "ui/recent_sessions.h"

namespace velmora {

namespace {

// Ties the window to one session file through two pieces of state: the path of the session on
// screen, empty while there is none, and the mark for unsaved results. The title is made from
// both, so code that changes either has to refresh it. Saving gathers a Session from the pages and
// the account book, and opening reads a file completely before the pages are given its parts. The
// open actions ask about unsaved results before they replace what is shown. A successful save or
// open records the path in the recent list and clears the mark.
QString file_filter() {
    return i18n::tr("session.file_filter", "Velmora sessions (*.velmora.json)") + ";;" +
           i18n::tr("session.all_files", "All files (*)");
}

QString file_name(const QString& path) { return QFileInfo(path).fileName(); }

// "morning.velmora.json  (~/sessions)": the name first, its folder after it.
QString recent_entry_text(int number, const QString& path) {
    // The home folder is shortened to "~": with home /home/ann, the folder /home/ann/sessions
    // reads "~/sessions". The separator is part of the test so that /home/anna is left as it is.
    QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    const QString home = QDir::toNativeSeparators(QDir::homePath());
    if (folder == home || folder.startsWith(home + QDir::separator())) folder = "~" + folder.mid(home.size());
    // A "&" of a file or folder name is shown, not taken as the entry's letter.
    const auto shown = [](QString text) { return text.replace('&', QStringLiteral("&&")); };
    // The number is filled in first, then both names in one arg() call, so a "%3" inside a file
    // name is not taken for a placeholder. The single "&" before the number makes the digit the
    // entry's key.
    return QString("&%1 %2  (%3)").arg(number).arg(shown(file_name(path)), shown(folder));
}

}  // namespace

// Needs file_menu_ to exist. The actions start without text and get it from the retranslation at
// the end, which a language switch can use again. That call also fills the recent menu and sets
// the title, so it has to come after the actions and the submenu are created.
void MainWindow::_create_session_actions() {
    open_session_action_ = file_menu_->addAction(QString(), this, &MainWindow::_open_session);
    open_session_action_->setShortcut(QKeySequence::Open);
    recent_menu_ = file_menu_->addMenu(QString());
    recent_menu_->setToolTipsVisible(true);
    // The entries are built again at each opening, so changes to the stored list show up without
    // the save and open code having to touch them.
    connect(recent_menu_, &QMenu::aboutToShow, this, &MainWindow::_rebuild_recent_menu);
    save_session_action_ = file_menu_->addAction(QString(), this, [this] { _save_session(); });
    save_session_action_->setShortcut(QKeySequence::Save);
    save_session_as_action_ = file_menu_->addAction(QString(), this, [this] { _save_session_as(); });
    save_session_as_action_->setShortcut(QKeySequence::SaveAs);
    file_menu_->addSeparator();
    _retranslate_session_actions();
}

// Besides the four fixed texts, two more depend on the language: the "Clear list" entry, made when
// the recent menu is rebuilt, and "Unsaved session" in the title.
void MainWindow::_retranslate_session_actions() {
    open_session_action_->setText(i18n::tr("menu.open_session", "Open session…"));
    recent_menu_->setTitle(i18n::tr("menu.open_recent", "Open recent"));
    save_session_action_->setText(i18n::tr("menu.save_session", "Save session"));
    save_session_as_action_->setText(i18n::tr("menu.save_session_as", "Save session as…"));
    _rebuild_recent_menu();
    _update_title();
}

void MainWindow::_rebuild_recent_menu() {
    recent_menu_->clear();
    const QStringList files = recent_sessions();
    for (int i = 0; i < files.size(); ++i) {
        // The action's lambda takes its own copy of the path, because the list it comes from ends
        // with this method.
        const QString path = files[i];
        QAction* a = recent_menu_->addAction(recent_entry_text(i + 1, path), this,
                                             [this, path] { _open_recent_session(path); });
        a->setToolTip(QDir::toNativeSeparators(path));
    }
    if (!files.isEmpty()) {
        recent_menu_->addSeparator();
        recent_menu_->addAction(i18n::tr("menu.clear_recent", "Clear list"), this, [this] {
            clear_recent_sessions();
            _update_recent_menu_state();
        });
    }
    // Runs after the entries are in place. The files already have their digits and keep them, so
    // this finds a letter for "Clear list".
    assign_mnemonics(recent_menu_->actions());
    _update_recent_menu_state();
}

// The entries themselves are made anew as the menu opens: one may be the action being triggered.
void MainWindow::_update_recent_menu_state() {
    // An empty list greys out the submenu's entry in the File menu, so no empty menu opens.
    recent_menu_->menuAction()->setEnabled(!recent_sessions().isEmpty());
}

// Three forms are possible: the version alone, the version with the file name, or the version with
// "Unsaved session" when there are results but no file yet. The star follows the unsaved mark.
void MainWindow::_update_title() {
    QString title = QString("Velmora v%1").arg(VERSION);
    if (!session_path_.isEmpty()) title += " – " + file_name(session_path_) + (unsaved_ ? "*" : "");
    else if (unsaved_) title += " – " + i18n::tr("session.untitled", "Unsaved session") + "*";
    setWindowTitle(title);
}

void MainWindow::_set_unsaved(bool unsaved) {
    unsaved_ = unsaved;
    _update_title();
}

// True means the caller may replace or drop the results. That is so when nothing is unsaved, when
// the user discards, or when the save succeeded.
bool MainWindow::_confirm_unsaved_results() {
    if (!unsaved_) return true;
    QMessageBox box(QMessageBox::Question, i18n::tr("session.unsaved_title", "Unsaved results"),
                    i18n::tr("session.unsaved_question",
                             "The results on screen have not been saved. Save them as a session first?"),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setObjectName("unsavedResultsBox");
    box.button(QMessageBox::Save)->setText(i18n::tr("session.save_button", "Save"));
    box.button(QMessageBox::Discard)->setText(i18n::tr("session.discard_button", "Discard"));
    box.button(QMessageBox::Cancel)->setText(i18n::tr("session.cancel_button", "Cancel"));
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
        // A failed save, or a cancelled file dialog behind it, gives false here, so the results
        // stay on screen.
        case QMessageBox::Save: return _save_session();
        case QMessageBox::Discard: return true;
        // Cancel, which is also what Escape and closing the box return, stops the caller.
        default: return false;
    }
}

// ensure_pages() comes first because both pages are used directly below. The positions part is set
// only when a book is loaded; restoring a session without it leaves the loaded book alone.
Session MainWindow::current_session() {
    ensure_pages();
    Session s;
    portfolio_page->collect_session(s);
    s.quick = quick_optimization_page->session_part();
    if (state_->account_book()) s.positions = SessionPositions{state_->account_book(), state_->book_read_time()};
    return s;
}

// Returns an empty text on success, else the error. On an error it leaves before the path, the
// recent list and the unsaved mark are touched, so the window still describes the earlier state.
// It shows no box itself; _save_session does that.
QString MainWindow::save_session_to(const QString& path) {
    const QString error = save_session(current_session(), path);
    if (!error.isEmpty()) return error;
    session_path_ = QFileInfo(path).absoluteFilePath();
    remember_session(session_path_);
    _update_recent_menu_state();
    // Comes after the new path is set, since it also rebuilds the title from it.
    _set_unsaved(false);
    status->showMessage(i18n::tr("session.saved", "Session saved: %1").arg(file_name(path)));
    return {};
}

bool MainWindow::_save_session() {
    // Without a path the user is asked for one. _save_session_as sets a non-empty path before it
    // calls back here, so the two do not go round in a loop.
    if (session_path_.isEmpty()) return _save_session_as();
    const QString error = save_session_to(session_path_);
    if (error.isEmpty()) return true;
    status->showMessage(i18n::tr("session.save_failed_status", "Session not saved: %1").arg(error));
    QMessageBox::warning(this, i18n::tr("session.save_title", "Save session"),
                         i18n::tr("session.save_failed", "The session could not be saved to %1:")
                                 .arg(QDir::toNativeSeparators(session_path_)) +
                             "\n" + error);
    return false;
}

bool MainWindow::_save_session_as() {
    const QString start = session_path_.isEmpty()
                              ? QDir(session_folder()).filePath(
                                    "session-" + QDate::currentDate().toString(Qt::ISODate) + SESSION_SUFFIX)
                              : session_path_;
    QString path = QFileDialog::getSaveFileName(this, i18n::tr("session.save_title", "Save session"), start,
                                                file_filter());
    if (path.isEmpty()) return false;
    if (!path.endsWith(".json", Qt::CaseInsensitive)) path += SESSION_SUFFIX;
    // The chosen path is set before the save because _save_session writes to session_path_ and
    // names it in its warning. If the save fails, the earlier path comes back, so a later Save
    // does not go to the file that failed.
    const QString previous = session_path_;
    session_path_ = path;
    if (_save_session()) return true;
    session_path_ = previous;
    _update_title();
    return false;
}

void MainWindow::_open_session() {
    if (!_confirm_unsaved_results()) return;
    // Read after the question above, because answering it with Save may have given the session a
    // path, whose folder is then the better start.
    const QString start = session_path_.isEmpty() ? session_folder() : QFileInfo(session_path_).absolutePath();
    const QString path = QFileDialog::getOpenFileName(this, i18n::tr("session.open_title", "Open session"), start,
                                                      file_filter());
    if (!path.isEmpty()) open_session_file(path);
}

void MainWindow::_open_recent_session(const QString& path) {
    // Checked before the question about unsaved results, so the user is not asked to save for a
    // file that cannot be opened.
    if (!QFileInfo::exists(path)) {
        forget_session(path);
        _update_recent_menu_state();
        QMessageBox::warning(this, i18n::tr("session.open_title", "Open session"),
                             i18n::tr("session.recent_missing", "The session %1 no longer exists; it was taken off "
                                                                "the list.")
                                 .arg(QDir::toNativeSeparators(path)));
        return;
    }
    if (_confirm_unsaved_results()) open_session_file(path);
}

bool MainWindow::open_session_file(const QString& path) {
    const SessionReadResult read = load_session(path);
    // On a read error the method returns before the restore, which is what lets the message
    // promise that nothing on screen changed.
    if (!read.session) {
        status->showMessage(i18n::tr("session.open_failed_status", "Session not opened: %1").arg(read.error.text()));
        QString text = i18n::tr("session.open_failed", "The session could not be opened. Nothing on screen was changed.") +
                       "\n\n" + QDir::toNativeSeparators(path) + "\n\n" +
                       i18n::tr("session.problem", "Problem:") + " " + read.error.problem;
        if (!read.error.place.isEmpty())
            text += "\n" + i18n::tr("session.place", "Place in the file:") + " " + read.error.place;
        QMessageBox::warning(this, i18n::tr("session.open_title", "Open session"), text);
        return false;
    }
    _restore_session(*read.session);
    session_path_ = QFileInfo(path).absoluteFilePath();
    remember_session(session_path_);
    _update_recent_menu_state();
    // Has to follow the restore and the new path: a mark set while the pages take their data is
    // cleared, and the title gets the new name.
    _set_unsaved(false);
    QString message = i18n::tr("session.opened", "Session opened: %1").arg(file_name(path));
    if (read.session->scan_time)
        message += " " + i18n::tr("session.loaded_at", "(options loaded %1)")
                             .arg(read.session->scan_time->toLocalTime().toString("yyyy-MM-dd HH:mm"));
    status->showMessage(message);
    return true;
}

// Also called before the pages have been used, hence ensure_pages(). The order matters: test mode
// goes off first so that it cannot replace the options restored after it.
void MainWindow::_restore_session(const Session& session) {
    ensure_pages();
    // The session's options are the data now: test mode would put the synthetic set in their place.
    testmode_action->setChecked(false);
    // The expected-value page follows the new working set on its own.
    portfolio_page->restore_session(session);
    quick_optimization_page->restore_session(session.quick);
    // A session without a book says nothing about the account: the book loaded stays.
    if (session.positions && session.positions->book)
        state_->set_account_book(session.positions->book, session.positions->read_time);
}

}  // namespace velmora

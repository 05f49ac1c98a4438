// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers for the expected-value page tests: a page over its own window state, its widgets found by
// object name, a run awaited to its outcome, and warning boxes captured and closed.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>

#include <memory>
#include <vector>

#include "core/model/date.h"
#include "core/support/i18n.h"
#include "core/support/resources.h"
#include "ui/charts/sorted_pnl_chart.h"
#include "ui/pages/expectation_value_page.h"
#include "ui/pages/window_state.h"
#include "ui/widgets/double_stepper_input.h"
#include "ui/widgets/int_stepper_input.h"
#include "ui/qt_translations.h"

namespace velmora::test {

// Every test starts in English with the shipped translation files.
class EvPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings().remove(i18n::SETTINGS_KEY);
        i18n::initialize(resource_path("i18n"));
    }
    void TearDown() override {
        i18n::set_language("en");
        apply_qt_translations("en");  // the menu switch installs Qt's catalogue too
    }
};

inline Option ev_option(int days_left, double strike = 55.0) {
    Option o;
    o.ticker = "KO";
    o.strike = strike;
    o.expiry = add_days(today_local(), days_left);
    o.option_type = "put";
    o.premium = 0.85;
    o.spot_price = 60.0;
    o.implied_volatility = 0.21;
    o.delta = -0.25;  // the working set holds only options with a delta
    return o;
}

// A page over a window state of its own; test mode off until use_test_options.
struct PageHarness {
    WindowState state;
    ExpectationValuePage page{&state};

    PageHarness() { page.resize(1500, 1000); }

    void use_test_options() { state.set_test_mode(true); }
    void use_options(const std::vector<Option>& options) {
        auto portfolio = std::make_shared<Portfolio>();
        for (const Option& o : options) portfolio->positions.push_back(make_position(std::make_shared<Option>(o), 1));
        state.set_working_set(portfolio);
    }

    template <typename T>
    T* find(const QString& name) const {
        T* w = page.findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    QComboBox* combo(const char* name) const { return find<QComboBox>(name); }
    QPushButton* run_button() const { return find<QPushButton>("evRunButton"); }
    QProgressBar* progress() const { return find<QProgressBar>("evProgress"); }
    QGroupBox* box(const char* name) const { return find<QGroupBox>(name); }
    SortedPnlChart* chart() const { return find<SortedPnlChart>("evPnlChart"); }
    QString value(const char* id) const { return find<QLabel>(QStringLiteral("evValue_%1").arg(id))->text(); }

    QWidget* stepper(const char* key) const {
        for (QWidget* w : page.findChildren<QWidget*>())
            if (w->property("evParam").toString() == key) return w;
        ADD_FAILURE() << "no input for " << key;
        return nullptr;
    }
    IntStepperInput* whole(const char* key) const { return qobject_cast<IntStepperInput*>(stepper(key)); }
    DoubleStepperInput* decimal(const char* key) const { return qobject_cast<DoubleStepperInput*>(stepper(key)); }

    std::vector<QString> figures() const {
        std::vector<QString> out;
        for (QLabel* l : page.findChildren<QLabel*>())
            if (l->objectName().startsWith("evValue_")) out.push_back(l->text());
        return out;
    }
    std::vector<double> chart_values() const {
        std::vector<double> out;
        const QCPGraph* g = chart()->pnl_graph();
        if (!g) return out;
        for (auto it = g->data()->constBegin(); it != g->data()->constEnd(); ++it) out.push_back(it->value);
        return out;
    }

    // Clicks Calculate and waits for the outcome (figures, a failure or the expired option).
    bool calculate() {
        QSignalSpy shown(&page, &ExpectationValuePage::outcome_shown);
        run_button()->click();
        return !shown.isEmpty() || shown.wait(120000);
    }
};

// Records and closes every warning box that opens while it lives.
class MessageBoxCatcher {
public:
    MessageBoxCatcher() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box || !box->isVisible()) continue;
                seen.push_back({box->windowTitle(), box->text(), box->icon()});
                box->done(QMessageBox::Ok);
            }
        });
        timer_.start();
    }
    struct Box {
        QString title;
        QString text;
        QMessageBox::Icon icon;
    };
    std::vector<Box> seen;

private:
    QTimer timer_;
};

}  // namespace velmora::test

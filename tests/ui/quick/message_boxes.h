// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Answers the modal message boxes that open while an action runs, recording title and text.

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace velmora::test {

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon;
};

inline std::vector<SeenBox> answer_message_boxes(const std::function<void()>& action) {
    std::vector<SeenBox> seen;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&seen] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            seen.push_back({box->windowTitle(), box->text(), box->icon()});
            box->done(QMessageBox::Ok);
        }
    });
    timer.start();
    action();
    return seen;
}

}  // namespace velmora::test

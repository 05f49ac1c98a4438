// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Test fixtures shared by every test binary.

#include <QString>
#include <QTemporaryDir>

#include <optional>
#include <string>
#include <string_view>

#include "core/support/message.h"
#include "core/support/message_text.h"

namespace velmora::test {

// The German text of a message, as the program shows and writes it by default; absent for none.
std::optional<std::string> fixed_text(const std::optional<Message>& message);
// The message a German fixed text stands for (a skip or filter reason), as a file holds it.
inline Message fixed(std::string_view german) { return message_from_fixed_text(german); }

// The private folder that replaces the user's settings folder for this test process.
QString settings_folder();

// Points the resource folder at a fresh temporary folder for one test and back afterwards.
class ScopedResourceFolder {
public:
    ScopedResourceFolder();
    ~ScopedResourceFolder();
    QString path() const { return dir_.path(); }
    // Writes a file below the folder, creating subfolders.
    void write(const QString& relative, const QByteArray& content) const;

private:
    QTemporaryDir dir_;
};

// Prepares QSettings and the environment; called first by the test mains.
void init_test_environment();

}  // namespace velmora::test

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Test fixtures shared by every test binary.

#include <QString>
#include <QTemporaryDir>

namespace velmora::test {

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

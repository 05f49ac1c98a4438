// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>
#include <stdexcept>
#include <unistd.h>

#include "app/startup.h"
#include "ui/style_sheet.h"
#include "core/support/resources.h"
#include "test_support.h"
#include "ui/widgets/clickable_label.h"

using namespace velmora;

namespace {

// Captures what the process writes to standard output while it lives.
class CaptureStdout {
public:
    // Redirects at the descriptor level, so text written through stdio and text written straight
    // to descriptor 1 both end up in the temporary file.
    CaptureStdout() {
        // Text still buffered from before belongs to the real output; without this flush it would
        // be written into the temporary file later and show up in the capture.
        std::fflush(stdout);
        // The duplicate keeps the original output open, since dup2 closes what descriptor 1
        // referred to.
        saved_ = dup(STDOUT_FILENO);
        file_ = std::tmpfile();
        dup2(fileno(file_), STDOUT_FILENO);
    }
    // Returns everything written since construction. Reading to the end leaves the shared file
    // offset there, so later output is appended and a second call returns the longer text.
    QByteArray text() {
        std::fflush(stdout);
        std::rewind(file_);
        QByteArray out;
        char buf[4096];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, file_)) out.append(buf, qsizetype(n));
        return out;
    }
    // The flush comes while the redirection still holds, so leftover text goes to the temporary
    // file and not to the restored output. Closing a tmpfile also deletes it.
    ~CaptureStdout() {
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
        std::fclose(file_);
    }

private:
    int saved_;
    std::FILE* file_;
};

}  // namespace

TEST(ErrorHook, ExceptionInAButtonHandlerLogsOnceAndTheWindowStaysUsable) {
    test::ScopedResourceFolder folder;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* failing = new QPushButton("fail", &window);
    auto* working = new QPushButton("work", &window);
    layout->addWidget(failing);
    layout->addWidget(working);
    // The click is delivered inside QTest::mouseClick, so the exception is thrown in the middle of
    // Qt's event delivery and not in code the test calls directly.
    QObject::connect(failing, &QPushButton::clicked, [] { throw std::runtime_error("boom in handler"); });
    int worked = 0;
    QObject::connect(working, &QPushButton::clicked, [&] { ++worked; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QByteArray console;
    {
        // The inner scope ends the capture before the checks, so their failure messages reach the
        // real output.
        CaptureStdout capture;
        QTest::mouseClick(failing, Qt::LeftButton);
        console = capture.text();
    }
    EXPECT_TRUE(console.startsWith("Unbehandelte Exception:\n")) << console.toStdString();
    EXPECT_TRUE(console.contains("std::runtime_error: boom in handler")) << console.toStdString();

    // The log is looked up in the temporary resource folder, which starts out fresh for the test
    // and so holds this one entry.
    QFile log(folder.path() + "/error_log.txt");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray entry = log.readAll();
    // QByteArray::count also counts overlapping matches: a rule of 81 signs would give 2, so 1
    // stands for a single rule of exactly 80.
    EXPECT_EQ(entry.count(QByteArray(80, '=')), 1);
    EXPECT_EQ(entry.count("Timestamp: "), 1);
    EXPECT_TRUE(entry.startsWith("\n" + QByteArray(80, '=') + "\nTimestamp: "));
    EXPECT_TRUE(entry.contains("boom in handler"));
    EXPECT_TRUE(entry.endsWith("\n\n"));

    EXPECT_TRUE(window.isVisible());
    // A second click on another button shows that events are still delivered after the exception.
    QTest::mouseClick(working, Qt::LeftButton);
    EXPECT_EQ(worked, 1);
}

TEST(MessageHandler, DropsFontNoiseAndPrefixesTheRest) {
    const QMessageLogContext ctx;
    const struct {
        QtMsgType type;
        const char* message;
        const char* printed;
    } cases[] = {
        {QtWarningMsg, "QFont::setPointSize: Point size <= 0 (-1), must be greater than 0", ""},
        {QtWarningMsg, "something odd", "Qt Warning: something odd\n"},
        {QtCriticalMsg, "bad", "Qt Critical: bad\n"},
        {QtDebugMsg, "chatter", ""},
        {QtInfoMsg, "info", ""},
    };
    // Each message gets a capture of its own, so the comparison covers its whole output. An empty
    // expected text means the message is dropped.
    for (const auto& c : cases) {
        CaptureStdout capture;
        qt_message_handler(c.type, ctx, c.message);
        EXPECT_EQ(capture.text(), QByteArray(c.printed)) << c.message;
    }
}

TEST(WindowPlacement, FitsAndCentresInTheAvailableArea) {
    const struct {
        QRect available;
        QRect expected;
    } cases[] = {
        {QRect(0, 0, 1280, 720), QRect(0, 25, 1280, 670)},
        {QRect(0, 0, 1920, 1080), QRect(260, 140, 1400, 800)},
        {QRect(1920, 30, 1920, 1050), QRect(1920 + 260, 30 + 125, 1400, 800)},
    };
    // On 1280 x 720 the width is cut to 1280 and the height to 670, leaving 25 above and below. On
    // 1920 x 1080 the size fits, so x is (1920 - 1400) / 2 = 260 and y is (1080 - 800) / 2 = 140.
    // The third area starts at (1920, 30), and that offset is added to the centred position.
    for (const auto& c : cases) EXPECT_EQ(fitted_geometry(QSize(1400, 800), c.available), c.expected);
}

TEST(StyleSheet, ArrowReferencesBecomeAbsoluteOnlyForImagesThatExist) {
    QTemporaryDir dir;
    // An empty file is enough, because only its existence counts. The temporary QFile closes it at
    // the end of the statement.
    QFile(dir.path() + "/arrow_up.png").open(QIODevice::WriteOnly);
    const QString sheet = "QSpinBox::up-arrow { image: url(ui/styles/arrow_up.png); }"
                          " QComboBox::down-arrow { image: url(ui/styles/arrow_down.png); }";
    const QString patched = patch_arrow_urls(sheet, dir.path());
    EXPECT_TRUE(patched.contains("url(file:///" + dir.path().mid(1) + "/arrow_up.png)")) << patched.toStdString();
    EXPECT_TRUE(patched.contains("url(ui/styles/arrow_down.png)"));
    const QString plain = "QWidget { color: black; }";
    EXPECT_EQ(patch_arrow_urls(plain, dir.path()), plain);
    EXPECT_EQ(patch_arrow_urls(sheet, dir.path() + "/missing"), sheet);
}

TEST(StyleSheet, WithoutAStyleFileTheBuiltInSheetApplies) {
    test::ScopedResourceFolder folder;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    EXPECT_EQ(load_styles(*app), builtin_style_sheet());
    folder.write("ui/styles/modern.qss", "QLabel { color: red; }");
    EXPECT_EQ(load_styles(*app), "QLabel { color: red; }");
    // The application object outlives the test, so its sheet is cleared for the tests that follow.
    app->setStyleSheet(QString());
}

TEST(StyleSheet, ABrokenStyleFileFallsBackToTheBuiltInSheet) {
    test::ScopedResourceFolder folder;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    struct Case { const char* name; QByteArray content; };
    // One rule lacks its closing brace, one has the bytes FF and FE, which never occur in UTF-8,
    // and one is no style sheet at all.
    const Case cases[] = {
        {"unparsable", "QLabel { color: red; "},
        {"not UTF-8", QByteArray("QLabel { color: \xff\xfe; }")},
        {"garbage", QByteArray("}}}{{{ ;;; <<>>")},
    };
    for (const auto& c : cases) {
        folder.write("ui/styles/modern.qss", c.content);
        EXPECT_EQ(load_styles(*app), builtin_style_sheet()) << c.name;
    }
    // Neither read: a sheet beyond 1 MB, and a named pipe that would block the start for ever.
    folder.write("ui/styles/modern.qss", "QLabel { color: red; }" + QByteArray(MAX_STYLE_FILE_BYTES, ' '));
    // The padding is only spaces, so the rule itself is valid and the length alone leads to the
    // fallback.
    EXPECT_EQ(load_styles(*app), builtin_style_sheet()) << "too large";
    const QString sheet = folder.path() + "/ui/styles/modern.qss";
    // mkfifo fails when the path exists, so the regular file has to go first.
    ASSERT_TRUE(QFile::remove(sheet));
    ASSERT_EQ(mkfifo(QFile::encodeName(sheet).constData(), 0600), 0);
    EXPECT_EQ(load_styles(*app), builtin_style_sheet()) << "a named pipe";
    app->setStyleSheet(QString());
}

TEST(TooltipShaping, SmallToolWindowsGetAFreshMaskEachTimeTheyAreShown) {
    TooltipShaper shaper(nullptr);
    QWidget tip(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    tip.resize(120, 30);
    tip.show();
    // The window is not passed in; the shaper finds it by itself during the pass.
    shaper._apply_tooltip_masks();
    EXPECT_EQ(tip.mask().boundingRect().size(), QSize(120, 30));
    EXPECT_TRUE(tip.styleSheet().startsWith("color: rgb(255,255,255); background-color: #606060;"));

    tip.resize(150, 40);  // a size change alone does not renew the mask
    shaper._apply_tooltip_masks();
    EXPECT_EQ(tip.mask().boundingRect().size(), QSize(120, 30));

    // The pass between hide and show sees the window hidden; the showing after it gets a mask of
    // the new size, 150 x 40.
    tip.hide();
    shaper._apply_tooltip_masks();
    tip.show();
    shaper._apply_tooltip_masks();
    EXPECT_EQ(tip.mask().boundingRect().size(), QSize(150, 40));

    QWidget big(nullptr, Qt::Tool);
    big.resize(400, 300);
    big.show();
    shaper._apply_tooltip_masks();
    // An empty mask means that the window is not clipped at all.
    EXPECT_TRUE(big.mask().isEmpty());
}

TEST(ClickableLabel, EmitsOnlyForAnEnabledLeftRelease) {
    ClickableLabel label("log");
    QSignalSpy clicked(&label, &ClickableLabel::clicked);
    QTest::mouseClick(&label, Qt::LeftButton);
    QTest::mouseClick(&label, Qt::RightButton);
    EXPECT_EQ(clicked.size(), 1);
    label.setEnabled(false);
    QTest::mouseClick(&label, Qt::LeftButton);
    // The spy keeps adding up, so a count still at 1 means the click on the disabled label emitted
    // nothing.
    EXPECT_EQ(clicked.size(), 1);
}

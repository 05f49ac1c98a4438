// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/support/bounded_file.h"

using namespace velmora;
using P = FileRead::Problem;

namespace {

// Tests read_bounded_file on real files, folders, pipes and devices in a temporary folder. By
// default it must refuse whatever is not a regular file; with streams_too it reads pipes and
// devices as well, up to the same kind of limit. A refused read is expected to return no bytes.
QString write(const QTemporaryDir& dir, const char* name, const QByteArray& content) {
    QFile f(dir.filePath(name));
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function must
    // return a string.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    // The file is closed and flushed as f goes out of scope, so the caller finds the whole content
    // on disk.
    return f.fileName();
}

}  // namespace

TEST(BoundedFile, ReadsWithinTheLimitAndRefusesTheRest) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        const char* name;
        QString path;
        qint64 limit;
        P problem;
        const char* text;
    } cases[] = {
        {"within", write(dir, "ten", "0123456789"), 10, P::none, ""},
        {"one byte too many", write(dir, "eleven", "0123456789A"), 10, P::too_large, "larger than 0 MB"},
        {"missing", dir.filePath("gone"), 10, P::missing, "does not exist"},
        {"a folder", dir.path(), 10, P::not_regular, "this is a folder, not a regular file"},
        // Returns at once: nobody writes to the pipe.
        {"a named pipe", fifo, 10, P::not_regular, "this is a named pipe, not a regular file"},
        {"a device", "/dev/zero", 10, P::not_regular, "this is a device"},
    };
    for (const auto& c : cases) {
        // The limit is inclusive: with 10, ten bytes are read and eleven are too_large.
        const FileRead r = read_bounded_file(c.path, c.limit);
        EXPECT_EQ(r.problem, c.problem) << c.name;
        // For the successful case the expected fragment is empty, which any text contains, so
        // nothing is checked about its wording.
        EXPECT_TRUE(file_problem_text(r, c.limit).contains(c.text)) << c.name << ": "
                                                                    << file_problem_text(r, c.limit).toStdString();
        if (c.problem == P::none) EXPECT_EQ(r.bytes, "0123456789") << c.name;
        else EXPECT_TRUE(r.bytes.isEmpty()) << c.name;
    }
}

// The command line reads pipes, within the same limit: an endless one is cut off.
TEST(BoundedFile, StreamsAreReadUpToTheLimit) {
    EXPECT_EQ(read_bounded_file("/dev/zero", 1000, FileSource::streams_too).problem, P::too_large);

    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    std::thread writer([&] {
        // Opening a pipe for writing blocks until a reader has opened it, hence the separate
        // thread.
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::write(fd, "[1, 2]", 6), 6);
        ::close(fd);
    });
    // Opened before the writer may have come: the reading waits for its bytes, not for ever.
    FileRead r;
    // Up to 100 attempts with a pause of 10 ms, so about one second of sleeping before the checks
    // below fail.
    for (int attempt = 0; attempt < 100 && r.bytes.isEmpty(); ++attempt) {
        r = read_bounded_file(fifo, 1000, FileSource::streams_too);
        if (r.bytes.isEmpty()) usleep(10'000);
    }
    // A std::thread still joinable when destroyed ends the program, so the join comes before the
    // scope closes.
    writer.join();
    EXPECT_EQ(r.problem, P::none);
    EXPECT_EQ(r.bytes, "[1, 2]");
}

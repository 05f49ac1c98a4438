// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/support/bounded_file.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/support/i18n.h"

namespace velmora {

namespace {

// Opens a path or takes an open descriptor and returns the whole content in a FileRead, or the
// kind of problem that stopped it. A path is opened first and then judged by fstat on the
// descriptor; what passes goes through the same read loop that serves a bare descriptor. The loop
// enforces the limit itself, whatever size fstat gave. file_problem_text turns a failed result
// into a message and needs the limit the read was given.
constexpr qint64 READ_CHUNK = 64 * 1024;

QString system_error(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The results are fragments for the not_regular message: a FIFO gives "this is a named pipe, not a
// regular file".
QString kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return i18n::tr("file.kind.folder", "a folder");
    if (S_ISFIFO(mode)) return i18n::tr("file.kind.pipe", "a named pipe");
    if (S_ISSOCK(mode)) return i18n::tr("file.kind.socket", "a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return i18n::tr("file.kind.device", "a device");
    return i18n::tr("file.kind.other", "no regular file");
}

// Reads until the end or one byte beyond the limit, whichever comes first.
FileRead read_all(int fd, qint64 max_bytes) {
    FileRead r;
    QByteArray bytes;
    for (;;) {
        // The extra byte tells a full file from one too large: with a limit of 100, 100 bytes
        // leave room for 1 and the next read returns 0, while a 101st byte brings the room to 0
        // and is refused.
        const qint64 room = max_bytes + 1 - bytes.size();
        if (room <= 0) {
            r.problem = FileRead::Problem::too_large;
            return r;
        }
        const qsizetype old = bytes.size();
        const qint64 want = std::min(room, READ_CHUNK);
        bytes.resize(old + want);
        const ssize_t got = ::read(fd, bytes.data() + old, static_cast<std::size_t>(want));
        if (got < 0) {
            if (errno == EINTR) {
                // A signal came before any data; the buffer goes back to its old length so that no
                // unfilled bytes stay in it.
                bytes.resize(old);
                continue;
            }
            r.problem = FileRead::Problem::unreadable;
            r.detail = system_error(errno);
            return r;
        }
        bytes.resize(old + got);
        if (got == 0) break;
    }
    r.bytes = std::move(bytes);
    return r;
}

}  // namespace

FileRead read_bounded_file(const QString& path, qint64 max_bytes, FileSource source) {
    FileRead r;
    const QByteArray native = QFile::encodeName(path);
    // Without O_NONBLOCK, opening a named pipe would wait for a writer.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        r.problem = errno == ENOENT ? FileRead::Problem::missing : FileRead::Problem::unreadable;
        r.detail = system_error(errno);
        return r;
    }
    struct stat st {};
    // The descriptor is asked, not the path, so the check and the reading concern the same file
    // even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        r.problem = FileRead::Problem::unreadable;
        r.detail = system_error(errno);
    } else if (S_ISDIR(st.st_mode) || (!S_ISREG(st.st_mode) && source == FileSource::regular_only)) {
        r.problem = FileRead::Problem::not_regular;
        r.detail = kind_of(st.st_mode);
    } else if (S_ISREG(st.st_mode) && st.st_size > max_bytes) {
        r.problem = FileRead::Problem::too_large;
    } else {
        // A pipe the caller asked for is read as it comes.
        if (!S_ISREG(st.st_mode)) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        // With O_NONBLOCK still set, an empty pipe with an open writer would give EAGAIN, which
        // read_all reports as unreadable.
        r = read_all(fd, max_bytes);
    }
    ::close(fd);
    return r;
}

// The descriptor is left open for the caller, and its type is not checked.
FileRead read_bounded_descriptor(int fd, qint64 max_bytes) { return read_all(fd, max_bytes); }

QString file_problem_text(const FileRead& r, qint64 max_bytes) {
    switch (r.problem) {
        case FileRead::Problem::none: return {};
        case FileRead::Problem::missing: return i18n::tr("file.error.missing", "the file does not exist");
        case FileRead::Problem::not_regular:
            return i18n::tr("file.error.not_regular", "this is %1, not a regular file").arg(r.detail);
        case FileRead::Problem::too_large:
            return i18n::tr("file.error.too_large", "the file is larger than %1 MB").arg(max_bytes / BYTES_PER_MB);
        case FileRead::Problem::unreadable: return i18n::tr("file.error.unreadable", "cannot be read: %1").arg(r.detail);
    }
    return {};
}

}  // namespace velmora

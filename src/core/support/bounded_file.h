// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a file whole, within a size limit, without ever waiting for a writer: a named pipe or a
// device where a regular file is expected is refused before anything is read, so that a FIFO in
// place of a translation file cannot block the start.

#include <QByteArray>
#include <QString>

namespace velmora {

inline constexpr qint64 BYTES_PER_MB = 1024 * 1024;
// Sessions and option files: far above the session of any scan (a scan of 500 options writes
// about 1 MB), small enough that reading one stays within a few hundred MB.
inline constexpr qint64 MAX_DATA_FILE_BYTES = 64 * BYTES_PER_MB;

enum class FileSource {
    regular_only,  // anything but a regular file is refused
    streams_too,   // pipes and terminals are read as well (the command line's inputs)
};

struct FileRead {
    enum class Problem { none, missing, not_regular, too_large, unreadable };
    Problem problem = Problem::none;
    QByteArray bytes;  // the content; empty unless the reading succeeded
    QString detail;    // what the path is instead of a file, or the system's error text

    bool ok() const { return problem == Problem::none; }
};

FileRead read_bounded_file(const QString& path, qint64 max_bytes, FileSource source = FileSource::regular_only);
// Standard input, or any open descriptor, up to `max_bytes`.
FileRead read_bounded_descriptor(int fd, qint64 max_bytes);

// "The file does not exist.", "… is a named pipe, not a regular file", "… larger than 64 MB", in
// the current language.
QString file_problem_text(const FileRead& read, qint64 max_bytes);

}  // namespace velmora

// SPDX-License-Identifier: GPL-3.0-or-later
// Peak memory and time of the worst inputs a file can hold: each case reads one file in a fresh
// child process (this program in a reading mode, or velmora-cli itself) and prints the child's
// peak resident memory and wall time. The files are written in a temporary folder a piece at a
// time, so that this process stays small and its own memory is not counted in the children's;
// the largest are 64 MB, the most a session or options file may hold. With --qt it also shows
// what Qt's parser alone spends on the same shapes at 8 MB (the reading before the strict
// reader), for comparison.
//
//   bench_hostile_inputs [--qt]

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/process_run.h"
#include "core/model/data_provider.h"
#include "core/model/option_checks.h"
#include "core/session/session.h"
#include "core/support/bounded_file.h"
#include "core/support/json_reader.h"

using namespace velmora;

namespace {

// One program plays both parts. Started with a mode flag and a path, it reads or writes a single
// file and returns; otherwise it is the parent that prepares the inputs, starts itself or
// velmora-cli on each through run(), and prints what the child cost. Peak memory is kept per
// process, so each reading needs a child of its own. The simple shapes are streamed to disk by the
// parent, while the sessions are built by children. The temporary folder must outlive all the
// runs, because the children open files inside it.
constexpr qint64 MB = 1024 * 1024;
constexpr qint64 FILE_LIMIT = MAX_DATA_FILE_BYTES;
constexpr qint64 QT_COMPARISON_BYTES = 8 * MB;
// Bounds what the parent holds while writing: a nested file of 64 MB goes out as 512 opening and
// 512 closing chunks.
constexpr std::size_t CHUNK = 64 * 1024;
const char* g_self = nullptr;

using bench::ProcessRun;

// The program goes in front because run_process_to_end takes the first argument as the file to
// start, and posix_spawn does not search PATH for it. The true drops the child's error messages,
// which would otherwise land between the table rows.
ProcessRun run(const char* program, std::vector<std::string> args) {
    args.insert(args.begin(), program);
    return bench::run_process_to_end(args, true);
}

void print(const char* name, qint64 bytes, const ProcessRun& m, const char* outcome) {
    std::printf("%-56s %6.1f MB file %7.1f MB peak %6.2f s  %s\n", name, double(bytes) / MB, m.peak_mb, m.wall,
                outcome);
    // With standard output going to a pipe or file, rows would wait in the buffer, and a later
    // std::abort need not write them out.
    std::fflush(stdout);
}

// Writes `head`, `item` as often as fits into `bytes` with `last` and `tail`; returns the size.
qint64 write_shape(const QString& path, qint64 bytes, const std::string& head, const std::string& item,
                   const std::string& last, const std::string& tail) {
    FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!f) std::abort();
    // Rounds down, so the file never exceeds `bytes`. For 3,000,000 bytes of "[],", the other
    // parts take 4 bytes and 2,999,996 / 3 gives 999,998 items; with `last` and the outer list
    // that makes exactly 1,000,000 lists.
    const qint64 n = (bytes - qint64(head.size() + last.size() + tail.size())) / qint64(item.size());
    std::string chunk;
    // Holds whole items only: 21,845 of "[]," make 65,535 bytes. An item must have between 1 and
    // CHUNK bytes, since a longer one would leave per_chunk at 0 and the loop that subtracts it
    // without an end.
    for (std::size_t k = 0; k < CHUNK / item.size(); ++k) chunk += item;
    const qint64 per_chunk = qint64(chunk.size() / item.size());
    std::fwrite(head.data(), 1, head.size(), f);
    qint64 left = n;
    for (; left >= per_chunk; left -= per_chunk) std::fwrite(chunk.data(), 1, chunk.size(), f);
    // Fewer than per_chunk items are left here, so writing them singly costs little.
    for (; left > 0; --left) std::fwrite(item.data(), 1, item.size(), f);
    std::fwrite(last.data(), 1, last.size(), f);
    std::fwrite(tail.data(), 1, tail.size(), f);
    const qint64 size = std::ftell(f);
    std::fclose(f);
    return size;
}

// [[[[…]]]]: half opening, half closing.
qint64 write_nested(const QString& path, qint64 bytes) {
    FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!f) std::abort();
    const std::string open(CHUNK, '['), close(CHUNK, ']');
    // Both halves use the same count of chunks, so the brackets balance and the depth is the only
    // unusual thing about the input. The size is exact when `bytes` is a multiple of two chunks.
    for (qint64 i = 0; i < bytes / 2 / qint64(CHUNK); ++i) std::fwrite(open.data(), 1, open.size(), f);
    for (qint64 i = 0; i < bytes / 2 / qint64(CHUNK); ++i) std::fwrite(close.data(), 1, close.size(), f);
    const qint64 size = std::ftell(f);
    std::fclose(f);
    return size;
}

void write_text(const QString& path, const QByteArray& text) {
    QFile f(path);
    // A short write aborts too, as a cut-off file would measure a different input.
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) std::abort();
}

// The largest session a scan can make: MAX_OPTIONS_PER_SET distinct options, each in the working set.
int write_largest_session(const QString& path) {
    const std::vector<OptionPtr> base = get_pareto_test_options();
    Session s;
    s.scan_time = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < MAX_OPTIONS_PER_SET; ++i) {
        // A copy for each position, because the strike is changed next and a shared base option
        // would carry that change into the other positions.
        auto o = std::make_shared<Option>(*base[std::size_t(i) % base.size()]);
        // The quotient is the number of full passes over the base: with 100 base options, i = 250
        // copies number 50 and adds 2000 to its strike.
        o->strike += 1000.0 * (i / int(base.size()));  // a contract of its own
        s.working_set->positions.push_back(make_position(o, 1));
    }
    write_text(path, QByteArray::fromStdString(session_to_json(s)));
    return 0;
}

// A session whose working set names its one option `times` times.
int write_repeats(const QString& path, int times) {
    Session one;
    one.scan_time = QDateTime::currentDateTimeUtc();
    one.working_set->positions.push_back(make_position(get_pareto_test_options().front(), 1));
    QByteArray text = QByteArray::fromStdString(session_to_json(one));
    // The search relies on the exact spacing session_to_json writes. The replaced range stops just
    // before the first closing bracket, so that bracket stays and closes the new list.
    const qsizetype at = text.indexOf("\"working_set\": [");
    const qsizetype end = text.indexOf("]", at);
    QByteArray entries;
    for (int i = 0; i < times; ++i)
        entries += QByteArray(i ? ", " : "") + R"({"option": 0, "contracts": 1, "is_pareto": false})";
    write_text(path, text.replace(at, end - at, "\"working_set\": [" + entries));
    return 0;
}

// The exit code is all the parent learns: 0 for read, 1 for refused. The message is seen only when
// this mode is started by hand.
int read_session_file(const char* path) {
    const SessionReadResult r = load_session(QString::fromLocal8Bit(path));
    if (!r.session) std::fprintf(stderr, "%s\n", r.error.text().toUtf8().constData());
    return r.session ? 0 : 1;
}

// The file's whole content is in memory beside the parser's, so it counts in the peak as well.
int qt_parse(const char* path) {
    QFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::ReadOnly)) return 2;
    return QJsonDocument::fromJson(f.readAll()).isNull() ? 1 : 0;
}

qint64 size_of(const QString& path) { return QFile(path).size(); }

}  // namespace

int main(int argc, char** argv) {
    g_self = argv[0];
    // The modes are handled before the folder and the files are made, so a child does its one job
    // and never starts the whole benchmark again.
    if (argc == 3 && std::string(argv[1]) == "--read-session") return read_session_file(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--qt-parse") return qt_parse(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--write-largest") return write_largest_session(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--write-repeats") return write_repeats(argv[2], MAX_OPTIONS_PER_SET);
    const bool compare_qt = argc > 1 && std::string(argv[1]) == "--qt";

    QTemporaryDir dir;
    const auto file = [&](const char* name) { return dir.filePath(name); };
    std::printf("Peak resident memory and wall time of one fresh process per input\n\n");
    // The baseline: nothing is read, so this is the cost of starting the process, to be set
    // against the rows below.
    const ProcessRun idle = run(g_self, {"--read-session", "/nonexistent"});
    print("(the reading process itself, on a missing file)", 0, idle, "refused");

    struct Case {
        const char* name;
        QString path;
        qint64 size;
    };
    // Filling this list writes the files, so all of them exist before the first measured run;
    // together they take about 270 MB of disk. The last two are sized by count instead of by the
    // file limit: 3 bytes for each empty list, 2 for each number.
    const std::vector<Case> hostile = {
        {"nested lists [[[[...]]]] of 64 MB", file("nested.json"), write_nested(file("nested.json"), FILE_LIMIT)},
        {"empty lists [[],[],...] of 64 MB", file("empties.json"),
         write_shape(file("empties.json"), FILE_LIMIT, "[", "[],", "[]", "]")},
        {"numbers [0,0,...] of 64 MB", file("numbers.json"),
         write_shape(file("numbers.json"), FILE_LIMIT, "[", "0,", "0", "]")},
        {"one text of 64 MB", file("text.json"), write_shape(file("text.json"), FILE_LIMIT, "[\"", "x", "", "\"]")},
        {"the most lists accepted (1,000,000 empty lists)", file("most_lists.json"),
         write_shape(file("most_lists.json"), 3 * JSON_FILE_LIMITS.max_containers, "[", "[],", "[]", "]")},
        {"the most values accepted (5,000,000 numbers)", file("most_values.json"),
         write_shape(file("most_values.json"), 2 * JSON_FILE_LIMITS.max_values, "[", "0,", "0", "]")},
    };
    std::printf("\nSession reader (load_session):\n");
    for (const auto& c : hostile) {
        const ProcessRun m = run(g_self, {"--read-session", c.path.toStdString()});
        print(c.name, c.size, m, m.exit_code == 0 ? "read" : "refused");
    }
    run(g_self, {"--write-repeats", file("repeats.json").toStdString()});
    const ProcessRun rm = run(g_self, {"--read-session", file("repeats.json").toStdString()});
    print("working set naming one option 100,000 times", size_of(file("repeats.json")), rm,
          rm.exit_code == 0 ? "read" : "refused");
    // Built in a child, since 100,000 options and their JSON text would swell the parent.
    run(g_self, {"--write-largest", file("largest.json").toStdString()});
    const ProcessRun lm = run(g_self, {"--read-session", file("largest.json").toStdString()});
    print("largest session: 100,000 options in the working set", size_of(file("largest.json")), lm,
          lm.exit_code == 0 ? "read" : "refused");
    QFile huge(file("huge.json"));
    // One byte over the limit; resize sets the length without this program writing 64 MB.
    if (!huge.open(QIODevice::WriteOnly) || !huge.resize(FILE_LIMIT + 1)) std::abort();
    huge.close();
    const ProcessRun hm = run(g_self, {"--read-session", huge.fileName().toStdString()});
    print("a file of 64 MB and one byte", FILE_LIMIT + 1, hm, hm.exit_code == 0 ? "read" : "refused unread");

    std::printf("\nvelmora-cli (the whole process):\n");
    // Shows the bare exit code, where -1 means the process did not exit by itself.
    const auto cli = [](const char* name, qint64 size, std::vector<std::string> args) {
        const ProcessRun m = run(VELMORA_CLI_PATH, std::move(args));
        print(name, size, m, ("exit " + std::to_string(m.exit_code)).c_str());
    };
    // These calls pick files by position, so the first two entries of `hostile` must keep their
    // places.
    cli("optimize --options, nested lists of 64 MB", hostile[0].size,
        {"optimize", "--options", hostile[0].path.toStdString()});
    cli("optimize --options, empty lists of 64 MB", hostile[1].size,
        {"optimize", "--options", hostile[1].path.toStdString()});
    // The device has no length of its own, so the size column shows the limit instead.
    cli("optimize --options /dev/zero (an input without end)", FILE_LIMIT, {"optimize", "--options", "/dev/zero"});
    cli("quick --options, one option 100,000 times", size_of(file("repeats.json")),
        {"quick", "--options", file("repeats.json").toStdString(), "--capital", "10000"});

    if (compare_qt) {
        std::printf("\nQt's parser alone (QJsonDocument::fromJson), as files were read before:\n");
        // The same shapes as the first three session rows, at an eighth of their size, so compare
        // them by shape and not by absolute figures.
        const std::vector<Case> small = {
            {"nested lists of 8 MB", file("q1.json"), write_nested(file("q1.json"), QT_COMPARISON_BYTES)},
            {"empty lists of 8 MB", file("q2.json"), write_shape(file("q2.json"), QT_COMPARISON_BYTES, "[", "[],", "[]", "]")},
            {"numbers of 8 MB", file("q3.json"), write_shape(file("q3.json"), QT_COMPARISON_BYTES, "[", "0,", "0", "]")},
        };
        for (const auto& c : small) {
            const ProcessRun m = run(g_self, {"--qt-parse", c.path.toStdString()});
            print(c.name, c.size, m, m.exit_code == 0 ? "built" : "refused");
        }
    }
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Captured TWS messages stored as text fixtures: "\0" (two characters) in the payload line
// stands for one NUL byte. Kept out of C++ string literals, where "\01" would be an octal
// escape and corrupt the bytes.

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QString>

#include <optional>
#include <string>

namespace velmora::test {

struct Fixture {
    int server_version = 0;
    std::size_t length = 0;
    std::string sha256;
    std::string payload;  // with real NUL bytes
};

inline std::string nul_notation_to_bytes(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '0') {
            out.push_back('\0');
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

inline Fixture load_fixture(const QString& name) {
    QFile f(QString(VELMORA_SCANNER_FIXTURES) + "/" + name + ".txt");
    Fixture fx;
    if (!f.open(QIODevice::ReadOnly)) return fx;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const std::string line = raw.toStdString();
        const auto value = [&](const char* key) -> std::optional<std::string> {
            const std::string k = std::string(key) + ": ";
            if (line.rfind(k, 0) != 0) return std::nullopt;
            return line.substr(k.size());
        };
        if (auto v = value("server_version")) fx.server_version = std::stoi(*v);
        else if (auto v = value("length")) fx.length = std::stoul(*v);
        else if (auto v = value("sha256")) fx.sha256 = *v;
        else if (auto v = value("payload")) fx.payload = nul_notation_to_bytes(*v);
    }
    return fx;
}

inline std::string sha256_hex(const std::string& bytes) {
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256).toHex().toStdString();
}

}  // namespace velmora::test

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One value of a parsed JSON document together with its path ("portfolios[2].name"), for strict
// readers: every typed read checks the value and throws JsonReadError naming the path and, in
// the user's language, what is wrong. A missing member reads like null.

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <utility>

#include "core/model/date.h"

namespace velmora {

struct JsonReadError {
    QString place;
    QString problem;
};

class JsonNode {
public:
    JsonNode(QJsonValue value, QString path) : value_(std::move(value)), path_(std::move(path)) {}

    const QString& path() const { return path_; }
    const QJsonValue& value() const { return value_; }
    // Null or missing.
    bool absent() const { return value_.isNull() || value_.isUndefined(); }
    [[noreturn]] void fail(const QString& problem) const;

    // A member of an object (this node must be one); missing members are absent nodes.
    JsonNode member(const char* name) const;
    // The number of elements of a list (this node must be one) and one element.
    qsizetype size() const;
    JsonNode at(qsizetype index) const;
    // The names of an object's members, sorted.
    QStringList keys() const;

    double number() const;  // a finite number
    double at_least(double minimum) const;
    double above(double minimum) const;
    double within(double minimum, double maximum) const;
    long long whole(long long minimum, long long maximum) const;
    int whole_int(int minimum, int maximum) const { return static_cast<int>(whole(minimum, maximum)); }
    bool boolean() const;
    std::string text() const;
    std::string non_empty_text() const;
    Date date() const;

    // Nothing for an absent node, else the value `read` takes from it.
    template <typename Read>
    auto optional(Read read) const -> std::optional<decltype(read(*this))> {
        if (absent()) return std::nullopt;
        return read(*this);
    }

private:
    void require_object() const;

    QJsonValue value_;
    QString path_;
};

}  // namespace velmora

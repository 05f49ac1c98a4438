// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/support/message.h"

#include "core/support/message_text.h"

namespace velmora {

// Builds message parameters, compares them and ties messages to exceptions. Each constructor sets
// the kind and fills the one member that belongs to it, and equality then looks at that member
// alone. MessageError takes a message through a throw, and message_of gets it back.
MessageArg::MessageArg(std::string text) : kind_(Kind::Text), text_(std::move(text)) {}
MessageArg::MessageArg(const char* text) : kind_(Kind::Text), text_(text ? text : "") {}
// The unnamed int only sets this private overload apart, so that the public integral template can
// delegate to it.
MessageArg::MessageArg(long long value, int) : kind_(Kind::Integer), integer_(value) {}
MessageArg::MessageArg(double value) : kind_(Kind::Real), real_(value) {}
MessageArg::MessageArg(Message message) : kind_(Kind::Messages), messages_{std::move(message)} {}
MessageArg::MessageArg(std::vector<Message> messages) : kind_(Kind::Messages), messages_(std::move(messages)) {}

bool MessageArg::operator==(const MessageArg& other) const {
    if (kind_ != other.kind_) return false;
    switch (kind_) {
        case Kind::Text:
            return text_ == other.text_;
        case Kind::Integer:
            return integer_ == other.integer_;
        case Kind::Real:
            // NaN equals NaN here, so that a message equals its copy.
            return real_ == other.real_ || (real_ != real_ && other.real_ != other.real_);
        case Kind::Messages:
            return messages_ == other.messages_;
    }
    return false;
}

const MessageArg* Message::arg(std::string_view name) const {
    const auto it = args.find(name);
    return it == args.end() ? nullptr : &it->second;
}

Message text_message(std::string text) { return Message{MessageCode::Text, {{"text", std::move(text)}}}; }

// The base is initialized before the member, so the text for what() is rendered while the
// parameter is still whole; only then is it moved.
MessageError::MessageError(Message message)
    : std::runtime_error(render_message(message)), message_(std::move(message)) {}

Message message_of(const std::exception& e) {
    if (const auto* carried = dynamic_cast<const MessageError*>(&e)) return carried->message();
    return text_message(e.what());
}

}  // namespace velmora

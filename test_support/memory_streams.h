// In-memory ends for the console streams: a source that hands out its bytes
// in chunks of a chosen size, and a sink that collects or refuses writes.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console.h"

namespace potencia::testing {

class MemorySource final : public ByteSource {
public:
    // Each string is what one request returns; an empty one is an end of input for that request.
    explicit MemorySource(std::vector<std::string> replies) : replies_(std::move(replies)) {}
    MemorySource(const std::string& text, std::size_t chunk) {
        for (std::size_t i = 0; i < text.size(); i += chunk) replies_.push_back(text.substr(i, chunk));
    }

    platform::ReadResult read(char* buffer, std::size_t capacity) override {
        ++requests_;
        if (next_ == replies_.size()) return {0, error_after_replies};
        std::string& reply = replies_[next_];
        const std::size_t count = std::min(capacity, reply.size());
        std::memcpy(buffer, reply.data(), count);
        reply.erase(0, count);
        if (reply.empty()) ++next_;
        return {count, 0};
    }
    [[nodiscard]] int requests() const { return requests_; }

    // What every request after the last reply gives: 0, the end of input,
    // or an error code.
    int error_after_replies = 0;

private:
    std::vector<std::string> replies_;
    std::size_t next_ = 0;
    int requests_ = 0;
};

class MemorySink final : public ByteSink {
public:
    int write(const char* data, std::size_t size) override {
        ++writes;
        largest_write = std::max(largest_write, size);
        if (accept_limit < size) {
            text.append(data, accept_limit);
            accept_limit = 0;
            return refusal;
        }
        accept_limit -= size;
        text.append(data, size);
        return 0;
    }
    int refusal = 28;  // the error code of a refused write, ENOSPC on Linux
    std::string text;
    std::size_t accept_limit = static_cast<std::size_t>(-1);
    int writes = 0;
    std::size_t largest_write = 0;
};

// Everything the stream still holds, the end of input aside.
inline std::string drain(InputStream& in) {
    std::string rest;
    for (int c = in.peek(); c != InputStream::kEnd; c = in.peek()) {
        rest.push_back(static_cast<char>(c));
        in.advance();
    }
    return rest;
}

}  // namespace potencia::testing

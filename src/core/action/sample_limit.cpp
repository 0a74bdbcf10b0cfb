#include "core/action/sample_limit.h"

#include "core/guid.h"
#include "core/json_data.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace VLCore {
namespace {

// Reads a message's text event by event for what the readers would find at its top level: the
// "senderId" and how many values "data" holds (as nlohmann::json::size counts them).
class SampleCounter : public nlohmann::json_sax<nlohmann::json> {
public:
    size_t samples() const { return m_samples; }
    const std::string& sender() const { return m_sender; }

    bool null() override { return scalar(0); }
    bool boolean(bool) override { return scalar(1); }
    bool number_integer(number_integer_t) override { return scalar(1); }
    bool number_unsigned(number_unsigned_t) override { return scalar(1); }
    bool number_float(number_float_t, const string_t&) override { return scalar(1); }
    bool binary(binary_t&) override { return scalar(1); }
    bool string(string_t& text) override {
        if (m_depth == 1 && m_key == "senderId") m_sender = text;
        return scalar(1);
    }
    bool key(string_t& name) override {
        if (m_depth == 1) m_key = name;
        return true;
    }
    bool start_object(std::size_t) override { return open(); }
    bool start_array(std::size_t) override { return open(); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    bool atData() const { return m_depth == 1 && m_key == "data"; }
    bool scalar(size_t count) {
        if (atData()) m_samples = count;
        if (m_inData && m_depth == 2) ++m_samples;
        return true;
    }
    bool open() {
        if (m_inData && m_depth == 2) ++m_samples;
        if (atData()) {
            m_inData = true;
            m_samples = 0;
        }
        ++m_depth;
        return true;
    }
    bool close() {
        if (--m_depth == 1) m_inData = false;
        return true;
    }

    int m_depth = 0;
    std::string m_key;
    bool m_inData = false;
    size_t m_samples = 0;
    std::string m_sender;
};

}  // namespace

const nlohmann::json& receivedSamples(const JsonData& message, const Guid& sender) {
    const nlohmann::json& samples = message.value().at("data");
    // What the readers iterate: the elements of an array, the values of an object, or the value.
    checkSampleCount(samples.size(), sender);
    return samples;
}

void checkSampleCount(size_t count, const Guid& sender) {
    if (count <= kMaxSequenceSamples) return;
    throw std::length_error("sequence of " + std::to_string(count) + " samples from " +
                            sender.str() + " refused: more than " +
                            std::to_string(kMaxSequenceSamples));
}

void checkReceivedSamples(const char* text) {
    // Without the key written out, and without escapes that could spell it, nothing holds
    // samples: a page's document, megabytes of strokes, need not be read twice.
    if (!std::strstr(text, "\"data\"") && !std::strchr(text, '\\')) return;
    SampleCounter counter;
    if (!nlohmann::json::sax_parse(text, &counter)) return;
    checkSampleCount(counter.samples(), Guid(counter.sender()));
}

}  // namespace VLCore

#pragma once

#include "core/pipeline/base_data.h"

#include <string>

namespace VLCore {

// Text on its way into a chain: either owned, or borrowed from the caller for the length of one
// pass (the session hands its decoded message that way to avoid a copy).
class StringData : public BaseData {
public:
    StringData() = default;
    explicit StringData(const char* textRef) : m_textRef(textRef) {}
    explicit StringData(std::string text) : m_text(std::move(text)) {}

    void setText(const std::string& text) { m_text = text; }
    void setTextRef(const char* textRef) { m_textRef = textRef; }

    // The borrowed text when there is one, otherwise the owned text.
    const char* text() const { return m_textRef ? m_textRef : m_text.c_str(); }

    int getType() const override { return kDataString; }
    // Only the owned text: a datum that merely borrows renders empty.
    std::string toString() const override { return m_text; }

private:
    std::string m_text;
    const char* m_textRef = nullptr;
};

}  // namespace VLCore

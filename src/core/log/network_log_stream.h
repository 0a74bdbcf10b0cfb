#pragma once

#include "core/log/base_log_stream.h"

namespace VLCore::Log {

// Takes no configuration and writes nothing; it ends every fan-out it is part of.
class NetworkLogStream : public BaseLogStream {
public:
    bool configure(const JsonData&) override { return false; }
    bool configureDefault() override { return false; }
    bool write(const int&, const std::string&) override { return false; }
    bool close() override { return true; }
};

}  // namespace VLCore::Log

#pragma once

namespace VLIO {

// The facade through which the application puts files and text blocks on the board, and the
// transfer code reports upload and download progress to the resource table.
class VelorinFileInterface {
public:
    static VelorinFileInterface* instance();
    virtual ~VelorinFileInterface() = default;

    // Called on the transfer and mission threads: only the resource table (under its lock) and
    // the record's listeners are touched. Always true; unknown resources are ignored.
    static bool reportResourceProgress(const char* resourceId, int status, int value1,
                                       float percent, int value2);
};

}  // namespace VLIO

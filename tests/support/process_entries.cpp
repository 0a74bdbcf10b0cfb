#include "support/process_entries.h"

#include <dirent.h>

namespace VLTest {

int entriesOf(const char* folder) {
    int count = 0;
    DIR* listing = opendir(folder);
    if (!listing) return 0;
    while (const dirent* entry = readdir(listing)) count += entry->d_name[0] != '.';
    closedir(listing);
    return count;
}

}  // namespace VLTest

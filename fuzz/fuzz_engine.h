#pragma once

// An engine for the fuzz targets, started once per process: the shipped remote chain, quiet
// logs, no screens, and a page on the board of the topic "meeting". False when it can't start.
bool startFuzzEngine();

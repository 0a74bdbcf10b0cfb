/*
 * Hands the command line to run and returns its exit code.
 */
#include "app/application.h"

int main(int argc, char** argv) {
    return mardusk::velorin::app::run(argc, argv);
}

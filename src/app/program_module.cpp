// The program as a module the launcher loads.
#include "program.h"

extern "C" __attribute__((visibility("default"))) int kvc_run_program(int argc, char** argv) {
    return kvc::RunProgram(argc, argv);
}

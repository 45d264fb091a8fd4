#include "program.h"

int main(int argc, char** argv) {
    return kvc::RunProgram(argc, argv);
}

#pragma once
// The program entry: single-instance rule, command forwarding and the run of the first instance.

#include <QStringList>

namespace kvc {
int RunProgram(int argc, char** argv);
} // namespace kvc

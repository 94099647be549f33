#pragma once

#include "scratch.h"

#include <functional>
#include <vector>

namespace tessaly::bench {

struct Figure {
    std::string text;
    bool reached;
};

/// One line of the table.
struct Row {
    /// What selects it on the command line; several rows may share one.
    const char* name;
    std::string work;
    const char* target;
    std::function<Figure(const Scratch&)> measure;
};

std::vector<Row> Rows();

} // namespace tessaly::bench

// Texture usage statistics from arbitrary bytes: loading either fails and
// leaves an inactive table, or rebuilds one that can be written and reported.
#include <cstddef>
#include <cstdint>

#include "ui/runtime/texgraph.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    varnok::ui::TexGraph graph;
    if (graph.LoadBytes({data, size})) {
        graph.Sort();
        varnok::IndexList list;
        graph.preloadFraction = 0.1f;
        graph.GetPreloadList(&list);
        graph.Report();
    }
    return 0;
}

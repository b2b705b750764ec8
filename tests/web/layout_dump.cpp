// Prints the window's layout as the core exports it to the browser page, for the page's tests
// over the fixture core: the same writer, built for this machine.

#include <cstdio>

#include "web/core/layout_export.h"

int main() {
    std::puts(battues::web::layoutJson().c_str());
    return 0;
}

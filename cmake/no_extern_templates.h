// Force-included into every Windows compile (see CMakeLists.txt). libstdc++
// declares its std::string (and allocator) instantiations extern, so any use
// links the archive member that holds all of them, and on x86_64 ld keeps
// every function of a linked member through its unwind record. With the
// extern declarations off, the members the program calls are instantiated in
// its own objects and nothing else of them comes in. c++config.h has an
// include guard, so its own definition of the macro is not seen again.
#include <bits/c++config.h>
#undef _GLIBCXX_EXTERN_TEMPLATE
#define _GLIBCXX_EXTERN_TEMPLATE 0

// The errors libstdc++'s strings, vectors and callables raise, raised here as
// the program's own error type (a std::exception with the message) instead of
// std::length_error and kin. Defined here, they keep the linker from pulling
// in the library's members that define them, and with them the exception
// classes on the copy-on-write string (about 15 KB on x86_64, where ld keeps
// every function of a linked member through its unwind record). Should the
// program ever call another of them, the library's member comes back and the
// link fails with these defined twice: add that one here.
#include <functional>
#include <new>

#include "components/exception.h"

namespace std {

void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_bad_function_call() { throw bad_function_call(); }
void __throw_length_error(const char* what) { throw vcl::Exception(what); }
void __throw_logic_error(const char* what) { throw vcl::Exception(what); }
void __throw_out_of_range(const char* what) { throw vcl::Exception(what); }
void __throw_invalid_argument(const char* what) { throw vcl::Exception(what); }
// The message keeps its format marks: these are faults of the program, and
// the format alone says where it was.
void __throw_out_of_range_fmt(const char* format, ...) { throw vcl::Exception(format); }

}  // namespace std

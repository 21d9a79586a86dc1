// The few members of libstdc++'s copy-on-write std::string that its exception
// classes (std::logic_error, std::runtime_error and their kin) call from the
// library. Instantiated here, they keep the linker from pulling in the
// library's member that instantiates the whole copy-on-write string (about
// 22 KB on x86_64, where ld keeps every function of a linked member through its
// unwind record). This file is built with the old string ABI, which names that
// string std::string; the program's own code does not use it. Should the
// library ever need another member, the linker takes the library's member again:
// the exe grows, nothing breaks (both copies are COMDAT).
#include <string>

static_assert(!_GLIBCXX_USE_CXX11_ABI, "this file instantiates the copy-on-write std::string");

using Alloc = std::allocator<char>;
using Size = std::string::size_type;

template void std::string::_Rep::_M_destroy(const Alloc&) throw();
template void std::string::_Rep::_M_dispose(const Alloc&);
template char* std::string::_Rep::_M_clone(const Alloc&, Size);
template std::string::_Rep* std::string::_Rep::_S_create(Size, Size, const Alloc&);
template char* std::string::_S_construct(Size, char, const Alloc&);
template std::string& std::string::assign(const std::string&);
template void std::string::swap(std::string&);

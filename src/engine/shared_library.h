#pragma once
// Libraries the game needs only now and then (the network's, the sound
// mixer's, the PNG writer's) are opened when first used instead of being
// linked: loading them and all they pull in would cost every start several
// milliseconds before its first frame, which uses none of them.
//
// ENGINE_LIBRARY_FUNCTION(library, name) gives the function `name` of the header
// the caller includes, with the type the header declares: looked up once in
// `library()` (a function returning a SharedLibrary&), nullptr where the
// library or the function cannot be found. A build that links the libraries
// (the browser's; ENGINE_LOAD_ON_USE off) gives the linked function itself.
#include <mutex>

namespace engine {

class SharedLibrary {
public:
    explicit SharedLibrary(const char* file) : file_(file) {}
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Opens the library at the first call (from any thread); nullptr when
    // either is missing, with a line in the log saying which.
    void* function(const char* name);

private:
    const char* file_;
    std::once_flag opened_;
    void* handle_ = nullptr;
};

}  // namespace engine

#if ENGINE_LOAD_ON_USE
#define ENGINE_LIBRARY_FUNCTION(library, name)                                                   \
    ([]() -> decltype(&name) {                                                                 \
        static const auto found = reinterpret_cast<decltype(&name)>(library().function(#name)); \
        return found;                                                                          \
    }())
#else
namespace engine {
// The linked function, as a value its callers may test like a looked-up one
// (testing a function's own address for null is always false, and the
// compiler says so).
template <typename Function>
Function* linked_function(Function* f) {
    return f;
}
}  // namespace engine
#define ENGINE_LIBRARY_FUNCTION(library, name) (::engine::linked_function(&name))
#endif

// The memory fault: an allocation that fails on the user-interface thread ends the process through
// the fatal error report, with the number of bytes asked for.
//
// Texts are std::string and lists std::vector, so their memory, like every object made with new
// by the program, Qt or the web engine, comes from the global operator new. The program replaces
// it (and its array, aligned and non-throwing forms, with the matching deletes) here, once for the
// whole process. On the user-interface thread a failure is reported at once, at the place where it
// happened, before anything could catch it half-way. On every other thread (the web engine runs
// threads of its own in this process) a failure throws std::bad_alloc, as the standard operator
// does, and is left to that thread's code.

#include "runtime/errors/fatal.h"

#include "runtime/core/runtime.h"
#include "runtime/seams.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <new>

namespace rt {

namespace {

// Set on the thread that runs the message loop; every other thread keeps the standard behaviour.
thread_local bool t_uiThread = false;

// Memory set aside at start and given back when an allocation fails, so that the box, its window
// and the exit processing can still be made when memory is exhausted.
constexpr std::size_t ReserveBytes = 1 << 20;
void* g_reserve = nullptr;

std::terminate_handler g_previousTerminate = nullptr;
bool g_terminateInstalled = false;

bool failedBySeam(std::size_t size)
{
    if (!t_uiThread || seams::failAllocationOfAtLeast == 0 || size < seams::failAllocationOfAtLeast)
        return false;
    seams::failAllocationOfAtLeast = 0;
    return true;
}

// Null when the memory cannot be obtained, after the new handler (if one is set) has had its say.
void* tryAllocate(std::size_t size, std::size_t alignment)
{
    if (size == 0)
        size = 1;
    if (failedBySeam(size))
        return nullptr;
    for (;;) {
        void* block = nullptr;
        if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__)
            block = std::malloc(size);
        else if (::posix_memalign(&block, std::max(alignment, sizeof(void*)), size) != 0)
            block = nullptr;
        if (block)
            return block;
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            return nullptr;
        handler();
    }
}

void* allocate(std::size_t size, std::size_t alignment)
{
    if (void* block = tryAllocate(size, alignment)) {
        if (t_uiThread && seams::allocationObserver)
            seams::allocationObserver(size, block);
        return block;
    }
    if (t_uiThread)
        reportOutOfMemory(size);
    throw std::bad_alloc();
}

void* allocateOrNull(std::size_t size, std::size_t alignment) noexcept
{
    try {
        return tryAllocate(size, alignment);
    } catch (...) {
        return nullptr;
    }
}

// A std::bad_alloc that no one caught on the user-interface thread (thrown by a container that
// takes its memory from malloc, or for a size too large to ask for) ends through the fatal box
// too, instead of abort(). The size asked for is not known there, so the box has no message.
void terminateOnBadAlloc()
{
    if (t_uiThread) {
        if (const std::exception_ptr pending = std::current_exception()) {
            try {
                std::rethrow_exception(pending);
            } catch (const std::bad_alloc&) {
                reportFatal(0, QString());
            } catch (...) {
            }
        }
    }
    if (g_previousTerminate)
        g_previousTerminate();
    std::abort();
}

} // namespace

void prepareMemoryFaultReport()
{
    t_uiThread = true;
    if (!g_reserve)
        g_reserve = std::malloc(ReserveBytes);
    if (!g_terminateInstalled) {
        g_terminateInstalled = true;
        g_previousTerminate = std::set_terminate(&terminateOnBadAlloc);
    }
}

void reportOutOfMemory(std::size_t bytes)
{
    std::free(g_reserve);
    g_reserve = nullptr;
    reportFatal(0, QString::fromUtf8(messages::OutOfMemory).arg(bytes));
}

namespace seams {
std::size_t failAllocationOfAtLeast = 0;
void (*allocationObserver)(std::size_t size, const void* block) = nullptr;
} // namespace seams

} // namespace rt

void* operator new(std::size_t size)
{
    return rt::allocate(size, 0);
}
void* operator new[](std::size_t size)
{
    return rt::allocate(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return rt::allocate(size, std::size_t(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return rt::allocate(size, std::size_t(alignment));
}

// The non-throwing forms give null, as their callers expect, on every thread.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return rt::allocateOrNull(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return rt::allocateOrNull(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return rt::allocateOrNull(size, std::size_t(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return rt::allocateOrNull(size, std::size_t(alignment));
}

// Every block above comes from malloc or posix_memalign, so every delete gives it back with free.
void operator delete(void* block) noexcept
{
    std::free(block);
}
void operator delete[](void* block) noexcept
{
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}
void operator delete(void* block, std::align_val_t) noexcept
{
    std::free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept
{
    std::free(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept
{
    std::free(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept
{
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(block);
}
